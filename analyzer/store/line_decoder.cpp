#include "analyzer/store/line_decoder.h"

#include "logformats/ncsa_line.h"
#include "logformats/text_encoding.h"

namespace store {

LineDecoder::LineDecoder(logformats::LogKind kind, const UrlFilter& filter, const QTimeZone& zone)
    : kind_(kind), filter_(filter), toLocal_(zone) {}

LineDecoder::Outcome LineDecoder::filtered(const LogItem& item) const {
  return filter_.keeps(item.field[logformats::kUrl]) ? Take : Drop;
}

LineDecoder::Outcome LineDecoder::decode(std::string_view line, LogItem& item, std::string& reason) {
  using logformats::LogKind;
  if (firstLine_) {
    firstLine_ = false;
    line = logformats::withoutBom(line);
    if (line.empty()) return Drop;
  }
  switch (kind_) {
    case LogKind::W3c:
      if (line.front() == '#') {
        layout_.directive(line);
        return Drop;
      }
      if (!layout_.parse(line, values_, request_, reason)) {
        reason = "W3C: " + reason;
        return Bad;
      }
      toLocal_.apply(request_);
      logformats::requestToItem(request_, item);
      return filtered(item);
    case LogKind::NcsaCommon:
    case LogKind::NcsaCombined:
      if (!logformats::parseNcsaLine(line, request_, reason)) {
        reason = "NCSA: " + reason;
        return Bad;
      }
      logformats::requestToItem(request_, item);
      return filtered(item);
    case LogKind::Iis:
    case LogKind::Unknown: break;
  }
  return GetWebItem(line, filter_, item) ? Take : Drop;
}

QTimeZone AnalyzerZone(const QString& zoneName) {
  if (!zoneName.isEmpty()) {
    const QTimeZone named(zoneName.toUtf8());
    if (named.isValid()) return named;
  }
  return QTimeZone::systemTimeZone();
}

}  // namespace store
