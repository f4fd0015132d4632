#include "VirtualDisplay.h"

#include "platform/office/Office.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The virtual display of this test program: started once, ended when the
// program ends (or, should it be killed, by the system: the server is told
// to end with its parent).
class VirtualServer {
public:
    ~VirtualServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    QString start()
    {
        if (pid_ > 0)
            return {};
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return QStringLiteral("no Xvfb on this machine (package xvfb)");
        // A display number of its own, far above those people and scripts
        // take (:0, :1, :99), so that no server started by hand meanwhile
        // can take it over; a number in use makes the server end at once,
        // and another is tried.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int display = 1000 + int(QRandomGenerator::global()->bounded(30000));
            if (startOn(program, display))
                return {};
        }
        return QStringLiteral("Xvfb did not start");
    }

private:
    bool startOn(const QString& program, int display)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return false;
        const QByteArray path = program.toLocal8Bit();
        const QByteArray name = ":" + QByteArray::number(display);
        const QByteArray fd = QByteArray::number(ready[1]);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return false;
        }
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::fcntl(ready[1], F_SETFD, 0);  // the one descriptor it inherits
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // No reset when its last client goes, as a desktop's server
            // does not: an office that ends in its first start and starts
            // itself again would meet a server in the middle of its reset.
            ::execl(path.constData(), "Xvfb", name.constData(), "-displayfd", fd.constData(), "-nolisten", "tcp",
                    "-screen", "0", "1600x1200x24", "-nocursor", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it takes connections,
        // and ends without a word when it cannot have the display.
        QByteArray number;
        for (;;) {
            pollfd p{ready[0], POLLIN, 0};
            const int r = ::poll(&p, 1, 20000);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            char c = 0;
            const ssize_t n = ::read(ready[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        ::close(ready[0]);
        if (number.toInt() != display) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            return false;
        }
        pid_ = pid;
        qputenv("DISPLAY", name);
        return true;
    }

    pid_t pid_ = 0;
};

} // namespace

QString ensureDisplay()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    static VirtualServer server;
    return server.start();
}

VisibleOffice::VisibleOffice()
{
    failure_ = ensureDisplay();
    if (!failure_.isEmpty())
        return;
    office::Office& o = office::Office::instance();
    wasHeadless_ = o.headless();
    if (!wasHeadless_)
        return;
    o.shutdown();
    o.setHeadless(false);
}

VisibleOffice::~VisibleOffice()
{
    if (!failure_.isEmpty() || !wasHeadless_)
        return;
    // Headless first: a visible office that shows documents would be left
    // running for its user.
    office::Office& o = office::Office::instance();
    o.setHeadless(true);
    o.shutdown();
}

} // namespace testsupport
