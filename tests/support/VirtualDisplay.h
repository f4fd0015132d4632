#pragma once
// A screen for the office the tests run visible, as users run it: the X
// display this test program was given, or else a virtual one (Xvfb) that
// is started for the program on first use and ends with it.
#include <QString>

namespace testsupport {

// Makes sure DISPLAY names a screen the office can show its windows on,
// starting the virtual one when there is none. Empty when it can; else why
// not (no Xvfb installed, or it did not start).
QString ensureDisplay();

// The office of the tests (office::Office::instance()) started visible on
// that screen while the object lives, and headless again afterwards. Each
// switch ends the office that runs.
class VisibleOffice {
public:
    VisibleOffice();
    ~VisibleOffice();
    VisibleOffice(const VisibleOffice&) = delete;
    VisibleOffice& operator=(const VisibleOffice&) = delete;
    // Empty when the office is visible; else why it is not.
    QString failure() const { return failure_; }

private:
    QString failure_;
    bool wasHeadless_ = true;
};

} // namespace testsupport
