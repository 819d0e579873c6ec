/*
 * Runs the whole convlog command. It parses the arguments and answers help, version or a usage
 * error straight away. Otherwise it checks the output folder and builds one FileConverter, with a
 * NameLookup only when lookup was asked for, for all files. Each LOGFILE argument is expanded into
 * files, and each file is converted to a renamed target with one summary line on out. The status
 * starts at kAllConverted and only ever moves to kSomeFailed, so a single bad line or file
 * anywhere decides the exit code.
 */
#include "convlog/run.h"

#include "convlog/file_convert.h"
#include "convlog/file_pattern.h"
#include "convlog/options.h"
#include "convlog/output_name.h"

#include "common/zone_text.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace convlog {

std::string versionText() {
  // TAVRIN_VERSION is joined in by std::string concatenation, so it must expand to text.
  return std::string("convlog 6.0 (Tavrin ") + TAVRIN_VERSION + ")\n"
         "Converts web server log files between the IIS, W3C extended, NCSA common and EMWAC formats.\n";
}

std::string helpText() {
  // The exit statuses listed at the end of this text are the values of ExitStatus.
  return R"(usage: convlog [-ii|-in|-ie] [-t ncsa[:+HHMM|-HHMM]|emwac|none] [-d] [-nm:N|-dm:N]
               [-l0|-l1|-l2] [-o OUTDIR] LOGFILE...
       convlog --version
       convlog --help

Input format
  -ii   IIS log file format: fifteen comma-separated fields, local times
  -in   NCSA common log format
  -ie   W3C extended log format, laid out by its #Fields: lines (which may change
        within a file); times are UTC
  Without -ii, -in or -ie the older option set applies: -n reads the IIS format and
  -d the NCSA format, and each replaces addresses by host names; no option reads IIS.

Output format
  -t ncsa         NCSA common log format (the default)
  -t ncsa:+HHMM   the same, with this offset from UTC on every time stamp
  -t emwac        EMWAC form, described below
  -t none         the input format kept, for name lookup alone

Other options
  -d              replace each client address by its host name (reverse lookup);
                  an address without a name, or whose lookup takes over 2 s, stays
  -nm:N, -dm:N    the same, remembering up to N names (default 20000)
  -l0 -l1 -l2     write the date of a dated output name yymmdd, mmddyy or ddmmyy
                  (see below); they do not change how dates in the log are read
  -o OUTDIR       folder for the output files (default: beside each input file)
  LOGFILE         a file, or a pattern such as logs/in*.log (letter case ignored)

NCSA common lines
  client - user [dd/Mon/yyyy:HH:MM:SS +HHMM] "METHOD url[?query] PROTOCOL" status bytes
  "-" stands for an empty user, status or byte count; the query is added when it is
  not "-"; bytes are the bytes sent; the protocol is HTTP/1.0 where the input has none.
  The offset: the one after ncsa:, else this machine's standard offset for IIS input
  and +0000 for W3C input (an offset after ncsa: moves W3C times into that zone).
  NCSA input keeps its own time stamps. Month names are English. Inside the quoted
  request a quote is written \" and a backslash \\, and read back the same way.

EMWAC lines: thirteen blank-separated fields
  date time server client user method url query protocol status bytes-sent
  bytes-received time-taken
  date yyyy-mm-dd and time HH:MM:SS as the input has them; "-" for an empty field; a
  blank inside a field is written %20.

Output file names
  A name PPyymmdd.ext (letters, six digits) is renamed:
    with -ii/-in/-ie: PPyymmdd.ext + .ncsa or .emwac (by -t) + .dns (with -d);
                      the date part written mmddyy with -l1, ddmmyy with -l2
    without them:     -t ncsa -> NCSAyymmdd.ext, -t emwac -> HSyymmdd.ext,
                      -t none -> NCyymmdd.ext (IIS input), NCSAmmddyy.ext (NCSA input)
  Other names keep their stem and gain the suffixes. The output is written beside its
  final name and takes its place only when complete; a file that yields no request
  writes nothing. An output that is the input itself (by any name) is refused.

Dates in IIS lines are read month/day/year, with two- or four-digit years (00-29 are
2000-2029), or yyyy-mm-dd. A status or a byte count must be a whole number or "-"
(IIS byte counts and time taken: a whole number).

Lines that cannot be converted are left out and reported on standard error as
FILE:LINE: reason.
Exit status: 0 all lines converted; 1 some lines left out or a file not converted;
2 a usage error.
)";
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Environment& env) {
  const Command cmd = parseCommandLine(args);
  switch (cmd.kind) {
    // Help and version go to out and count as success, with no file touched.
    case Command::Help: out << helpText(); return kAllConverted;
    case Command::Version: out << versionText(); return kAllConverted;
    case Command::UsageError:
      // A usage error goes to err with a pointer to --help and ends with status 2 before anything
      // is read.
      err << "convlog: " << cmd.error << "\n(convlog --help lists the options)\n";
      return kUsageError;
    case Command::Run: break;
  }
  const Options& o = cmd.options;
  int status = kAllConverted;
  auto report = [&](const std::string& text) { err << "convlog: " << text << '\n'; };

  // The folder is checked once, up front; a missing one stops the run with status 1 before any
  // conversion.
  if (!o.outDir.empty()) {
    const QFileInfo dir(QString::fromStdString(o.outDir));
    if (!dir.isDir()) {
      report(o.outDir + ": output folder does not exist");
      return kSomeFailed;
    }
  }

  // Left null unless lookup was requested; the converter then receives nullptr and keeps
  // addresses. A resolver from env wins over the system one, which lets callers substitute their
  // own.
  std::unique_ptr<NameLookup> lookup;
  if (o.lookup)
    lookup = std::make_unique<NameLookup>(env.resolver ? env.resolver : std::make_shared<SystemResolver>(),
                                          std::size_t(o.cacheSize), env.threads, env.timeLimit);
  // An empty env.localZone means this machine's standard offset. A single converter, and so a
  // single name cache, serves every file in the run.
  FileConverter conv(o, lookup.get(), report, env.localZone.empty() ? MachineZoneText().toStdString() : env.localZone);

  for (const std::string& arg : o.files) {
    std::string error;
    // An expansion error is reported, but any files it did return are still converted.
    const std::vector<std::string> files = expandLogFile(arg, error);
    if (!error.empty()) {
      report(error);
      status = kSomeFailed;
    }
    for (const std::string& file : files) {
      const QFileInfo in(QString::fromStdString(file));
      const std::string name = outputName(o, in.fileName().toStdString());
      const std::string dir = o.outDir.empty() ? in.path().toStdString() : o.outDir;
      // The folder and name are joined with exactly one slash. For example, "ex261201.log" with -t
      // ncsa and the older option set has path "." and becomes "./NCSA261201.log"; with -o out/ it
      // becomes "out/NCSA261201.log".
      const std::string target = dir + (dir.ends_with('/') ? "" : "/") + name;
      const FileReport rep = conv.convert(file, target);
      // Any left-out line marks the run as failing, even when the file itself was written.
      if (rep.failed || rep.bad > 0) status = kSomeFailed;
      // noOutput is checked first. A failed file that still has output gets no summary line on
      // out.
      if (rep.noOutput)
        out << file << ": no request converted, nothing written (" << rep.bad << " left out)\n";
      else if (!rep.failed)
        out << file << " -> " << target << ": " << rep.written << " lines written, " << rep.bad << " left out\n";
    }
  }
  // Both streams are flushed so that everything is visible before the caller exits with the
  // status.
  out.flush();
  err.flush();
  return status;
}

}  // namespace convlog
