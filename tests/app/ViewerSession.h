#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "ViewerRun.h"

namespace vornis::testing {

// The viewer driven through its standard input, one state line per request.
class Session {
 public:
  explicit Session(const QStringList& arguments) {
    process.setProgram(viewerPath());
    process.setArguments(arguments);
    process.start();
  }
  ~Session() {
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) process.kill(), process.waitForFinished(5000);
  }
  // Sends script lines, then `state`, and returns the state line printed.
  nlohmann::json state(const std::string& before = std::string()) {
    process.write(QByteArray::fromStdString(before + "state\n"));
    for (;;) {
      while (!process.canReadLine())
        if (!process.waitForReadyRead(20000)) return nullptr;
      const QByteArray line = process.readLine();
      if (line.startsWith('{')) return nlohmann::json::parse(line.toStdString(), nullptr, false);
    }
  }
  // States every 50 ms until done says so or timeoutMs passed; the last one.
  nlohmann::json waitFor(const std::function<bool(const nlohmann::json&)>& done, qint64 timeoutMs,
                         qint64* took = nullptr) {
    QElapsedTimer clock;
    clock.start();
    nlohmann::json now;
    do {
      now = state("wait 50\n");
      if (now.is_null()) break;
    } while (!done(now) && clock.elapsed() < timeoutMs);
    if (took) *took = clock.elapsed();
    return now;
  }
  QString errors() { return QString::fromUtf8(process.readAllStandardError()); }

 private:
  QProcess process;
};

}  // namespace vornis::testing
