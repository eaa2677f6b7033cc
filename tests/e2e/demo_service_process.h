#pragma once

// The stand-alone demo service as a child process, the way `./run demo` starts it: on any
// free port of 127.0.0.1, its address read from the line it prints once it accepts
// connections. Stopped with SIGTERM when the object goes.

#include <QProcess>
#include <QString>

#include <string>

namespace zevo::test {

class DemoServiceProcess {
public:
    // Starts `program 0` and waits up to `timeoutMs` for its address.
    explicit DemoServiceProcess(const QString& program, int timeoutMs = 10000);
    ~DemoServiceProcess();
    DemoServiceProcess(const DemoServiceProcess&) = delete;
    DemoServiceProcess& operator=(const DemoServiceProcess&) = delete;

    // "127.0.0.1:<port>", empty when the service did not come up.
    const std::string& Host() const { return m_host; }
    // Why the service did not come up; empty when it did.
    const QString& Error() const { return m_error; }

    // Sends SIGTERM and waits up to `timeoutMs`; the exit status, or -1 when the service
    // had to be killed or was not running.
    int Stop(int timeoutMs = 5000);

private:
    QProcess m_process;
    std::string m_host;
    QString m_error;
};

} // namespace zevo::test
