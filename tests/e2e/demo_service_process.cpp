#include "demo_service_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace zevo::test {

DemoServiceProcess::DemoServiceProcess(const QString& program, int timeoutMs)
{
    m_process.setProgram(program);
    m_process.setArguments({QStringLiteral("0")});
    // Separate channels keep standard error out of the lines searched for the address, so it can
    // be appended to the error on its own.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start ") + program + QStringLiteral(": ")
                  + m_process.errorString();
        return;
    }
    static const QRegularExpression addressLine(
        QStringLiteral("^zevo demo service on http://(127\\.0\\.0\\.1:[0-9]+)$"));
    // One deadline bounds the whole search, however many reads it takes.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine()
            && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // Once the process has ended, no address can come, so the loop stops early instead of
            // spinning until the deadline.
            if (m_process.state() != QProcess::Running)
                break;
            continue;
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            output += line.toUtf8() + '\n';
            const QRegularExpressionMatch match = addressLine.match(line);
            if (match.hasMatch()) {
                m_host = match.captured(1).toStdString();
                return;
            }
        }
    }
    m_error = QStringLiteral("the demo service printed no address; output: ")
              + QString::fromUtf8(output) + QString::fromUtf8(m_process.readAllStandardError());
}

DemoServiceProcess::~DemoServiceProcess()
{
    Stop();
}

int DemoServiceProcess::Stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return -1;
    m_process.terminate();  // SIGTERM: the service stops its server and exits
    // A crash does not count as a normal exit and leads to the kill path, which returns -1.
    if (m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit)
        return m_process.exitCode();
    m_process.kill();
    m_process.waitForFinished(timeoutMs);
    return -1;
}

} // namespace zevo::test
