#include "logformats/gzip_device.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace logformats {

struct GzipReadDevice::State {
  z_stream z{};
  static constexpr qint64 kIn = 256 << 10;
  std::unique_ptr<unsigned char[]> in{new unsigned char[kIn]};  // filled by each read: no zeros first
  bool started = false;  // inflateInit2 done
  bool memberEnded = false;  // the last member ended cleanly
  bool padding = false;      // zero bytes after the last member
  bool sourceEnded = false;
  bool failed = false;
  qint64 consumed = 0;  // compressed bytes given to zlib

  ~State() {
    if (started) inflateEnd(&z);
  }
};

GzipReadDevice::GzipReadDevice(std::unique_ptr<QIODevice> source) : source_(std::move(source)), state_(new State) {
  // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
  state_->started = inflateInit2(&state_->z, 16 + MAX_WBITS) == Z_OK;
  setOpenMode(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

GzipReadDevice::~GzipReadDevice() = default;

void GzipReadDevice::close() {
  QIODevice::close();
  if (source_) source_->close();
}

qint64 GzipReadDevice::sourcePosition() const { return state_->consumed - qint64(state_->z.avail_in); }
qint64 GzipReadDevice::sourceSize() const { return source_ ? source_->size() : 0; }

bool GzipReadDevice::looksCompressed(QIODevice& device) {
  char magic[2];
  return device.peek(magic, 2) == 2 && static_cast<unsigned char>(magic[0]) == 0x1f &&
         static_cast<unsigned char>(magic[1]) == 0x8b;
}

qint64 GzipReadDevice::readData(char* data, qint64 maxSize) {
  State& s = *state_;
  if (!s.started) {
    setErrorString(QStringLiteral("圧縮ﾌｧｲﾙを展開できません（zlib の初期化に失敗しました）"));
    return -1;
  }
  if (s.failed) return -1;
  const qint64 want = std::min<qint64>(maxSize, 1 << 30);
  s.z.next_out = reinterpret_cast<Bytef*>(data);
  s.z.avail_out = uInt(want);
  const auto produced = [&] { return want - qint64(s.z.avail_out); };
  while (s.z.avail_out > 0) {
    if (s.z.avail_in == 0 && !s.sourceEnded) {
      const qint64 got = source_->read(reinterpret_cast<char*>(s.in.get()), State::kIn);
      if (got < 0) {
        setErrorString(source_->errorString());
        return -1;  // a retry reads on from here
      }
      if (got == 0) s.sourceEnded = true;
      s.consumed += got;
      s.z.next_in = s.in.get();
      s.z.avail_in = uInt(got);
    }
    if (s.z.avail_in == 0 && s.sourceEnded) {
      if (s.memberEnded) break;  // the end of the text
      s.failed = true;
      setErrorString(QStringLiteral("圧縮ﾌｧｲﾙが途中で切れています（truncated）"));
      return produced() > 0 ? produced() : -1;
    }
    if (s.memberEnded) {
      // Zero bytes after the last member (a copy padded to whole blocks) end the text,
      // as gzip itself takes them, when nothing but zeros follows.
      if (s.padding || *s.z.next_in == 0) {
        s.padding = true;
        while (s.z.avail_in > 0 && *s.z.next_in == 0) {
          ++s.z.next_in;
          --s.z.avail_in;
        }
        if (s.z.avail_in == 0) continue;
        s.failed = true;
        setErrorString(QStringLiteral("圧縮ﾌｧｲﾙが壊れています（圧縮ﾃﾞｰﾀの後に余分なﾃﾞｰﾀがあります）"));
        return produced() > 0 ? produced() : -1;
      }
      // More after a member's end: another member follows.
      inflateReset(&s.z);
      s.memberEnded = false;
    }
    const uInt inBefore = s.z.avail_in, outBefore = s.z.avail_out;
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    if (inBefore > 0 && s.z.avail_in == inBefore && s.z.avail_out == outBefore) {
      // A step that takes nothing and gives nothing would be repeated forever.
      s.failed = true;
      setErrorString(QStringLiteral("圧縮ﾌｧｲﾙを展開できません（展開が先へ進みません）"));
      return produced() > 0 ? produced() : -1;
    }
    if (rc == Z_STREAM_END) {
      s.memberEnded = true;
    } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && s.z.avail_in == 0)) {
      s.failed = true;
      setErrorString(QStringLiteral("圧縮ﾌｧｲﾙが壊れています（") + QString::fromLatin1(s.z.msg ? s.z.msg : "zlib") +
                     QStringLiteral("）"));
      return produced() > 0 ? produced() : -1;
    }
  }
  return produced();
}

}  // namespace logformats
