// A long call run aside while the window thread keeps taking its events.
#include "platform/aside/Aside.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

// Where a window system hands the user's keys and clicks to the program: it
// queues them for the window thread, which takes them with its other events
// as its event loop allows. Only input that comes this way meets the
// program's waiting policy as a real key or click does; an event sent or
// posted to a widget directly is delivered whatever the loop allows. Qt does
// not install the header of this interface (qpa/qwindowsysteminterface.h);
// these are two of its entry points as Qt 6 declares them.
class QWindowSystemInterface {
public:
    struct AsynchronousDelivery {};
    template <typename Delivery>
    static bool handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                 Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
                                 Qt::MouseEventSource source);
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                               const QString& text, bool autorepeat, ushort count);
};

namespace {

using namespace std::chrono_literals;

// Waits until `delivered` is ready: it is only when the window thread takes
// its events meanwhile (a guard time ends the wait otherwise, so that a
// fault fails instead of hanging).
bool windowThreadDelivers(const std::shared_future<void>& delivered)
{
    return delivered.wait_for(60s) == std::future_status::ready;
}

// Runs `f` on the window thread and waits for it; false when the window
// thread did not run it (within a guard time).
bool runOnWindowThread(const std::function<void()>& f)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    QMetaObject::invokeMethod(
        qApp,
        [f, done] {
            f();
            done->set_value();
        },
        Qt::QueuedConnection);
    return ran.wait_for(60s) == std::future_status::ready;
}

// A window with a button that counts its clicks and a line that takes what
// is typed; it counts its paint events.
class InputWindow : public QWidget {
public:
    InputWindow()
    {
        auto* layout = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("Печать"), this);
        // A click leaves the focus in the line, for the key after it.
        button->setFocusPolicy(Qt::NoFocus);
        line = new QLineEdit(this);
        layout->addWidget(button);
        layout->addWidget(line);
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }

    QPushButton* button = nullptr;
    QLineEdit* line = nullptr;
    int clicks = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        QWidget::paintEvent(event);
    }
};

} // namespace

// While work runs aside, the user's keys and clicks wait, so that the
// command being carried out (a print, an import) cannot be started again
// meanwhile; the windows are still painted. Once the work has ended, each
// key and click that waited is taken, once.
TEST(Aside, TheUsersKeysAndClicksWaitUntilTheWorkHasEnded)
{
    InputWindow w;
    w.resize(200, 100);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.line->setFocus();
    QApplication::processEvents();
    QWindow* window = w.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF at = QPointF(w.button->mapTo(&w, w.button->rect().center()));
    const QPointF global = QPointF(w.mapToGlobal(at.toPoint()));

    bool windowThreadRan = true;
    bool painted = false;
    int clicksMeanwhile = -1;
    QString typedMeanwhile;
    aside::run([&] {
        // A click on the button and a key, as the window system hands them
        // over while the work runs; then the window is to be repainted.
        int paintsBefore = 0;
        windowThreadRan = runOnWindowThread([&] {
            using Input = QWindowSystemInterface;
            using Queued = QWindowSystemInterface::AsynchronousDelivery;
            Input::handleMouseEvent<Queued>(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                            QEvent::MouseButtonPress, Qt::NoModifier, Qt::MouseEventNotSynthesized);
            Input::handleMouseEvent<Queued>(window, at, global, Qt::NoButton, Qt::LeftButton,
                                            QEvent::MouseButtonRelease, Qt::NoModifier, Qt::MouseEventNotSynthesized);
            Input::handleKeyEvent<Queued>(window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"),
                                          false, 1);
            Input::handleKeyEvent<Queued>(window, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"),
                                          false, 1);
            paintsBefore = w.paints;
            w.update();
        });
        // Once it is repainted, the window thread has taken every event it
        // takes while it waits.
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (windowThreadRan && !painted && std::chrono::steady_clock::now() < until) {
            windowThreadRan = runOnWindowThread([&] { painted = w.paints > paintsBefore; });
            if (!painted)
                std::this_thread::sleep_for(5ms);
        }
        windowThreadRan = windowThreadRan && runOnWindowThread([&] {
            clicksMeanwhile = w.clicks;
            typedMeanwhile = w.line->text();
        });
    });
    ASSERT_TRUE(windowThreadRan);
    EXPECT_TRUE(painted);
    EXPECT_EQ(clicksMeanwhile, 0);
    EXPECT_EQ(typedMeanwhile, QString());

    // The input that waited is taken once the window thread takes its events
    // as usual again, each key and click once.
    QApplication::processEvents();
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.line->text(), QStringLiteral("a"));
    QApplication::processEvents();
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.line->text(), QStringLiteral("a"));
}

TEST(Aside, TheWindowThreadTakesItsEventsAndTicksWhileTheWorkRunsOnAThreadOfItsOwn)
{
    ASSERT_TRUE(aside::onWindowThread());
    std::promise<void> promise;
    const std::shared_future<void> delivered = promise.get_future().share();
    // An event posted to the window thread, and a timer of it.
    QMetaObject::invokeMethod(qApp, [&promise] { promise.set_value(); }, Qt::QueuedConnection);
    bool timerRan = false;
    QTimer::singleShot(0, qApp, [&] { timerRan = true; });

    const std::thread::id windowThread = std::this_thread::get_id();
    std::thread::id workThread;
    bool workOnWindowThread = true;
    std::atomic<int> ticks{0};
    bool ticksOnWindowThread = true;
    bool delivers = false;
    aside::run(
        [&] {
            workThread = std::this_thread::get_id();
            workOnWindowThread = aside::onWindowThread();
            delivers = windowThreadDelivers(delivered);
            // Long enough for the window thread to tick at least once.
            const auto until = std::chrono::steady_clock::now() + 60s;
            while (ticks.load() < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(5ms);
        },
        [&] {
            ticksOnWindowThread = ticksOnWindowThread && std::this_thread::get_id() == windowThread;
            ++ticks;
        });
    EXPECT_TRUE(delivers);
    EXPECT_TRUE(timerRan);
    EXPECT_NE(workThread, windowThread);
    EXPECT_FALSE(workOnWindowThread);
    // Ticks while waiting, and one more at the end.
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(ticksOnWindowThread);
}

TEST(Aside, WhatTheWorkThrowsIsThrownToTheCallerAfterTheLastTick)
{
    int ticks = 0;
    EXPECT_THROW(aside::run([] { throw std::runtime_error("нет файла"); }, [&] { ++ticks; }), std::runtime_error);
    EXPECT_EQ(ticks, 1);
    // The next call runs as usual.
    bool ran = false;
    aside::run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Aside, NestedCallsRunInPlaceOffTheWindowThreadAndAsideOnIt)
{
    // A call inside work that already runs aside runs on that work's thread.
    std::thread::id outer, inner;
    int innerTicks = 0;
    aside::run([&] {
        outer = std::this_thread::get_id();
        aside::run([&] { inner = std::this_thread::get_id(); }, [&] { ++innerTicks; });
    });
    EXPECT_EQ(inner, outer);
    EXPECT_NE(inner, std::this_thread::get_id());
    EXPECT_EQ(innerTicks, 0);

    // A call the window thread makes while it waits for another one (from a
    // timer) runs aside in its turn, and both end.
    std::promise<void> innerDone;
    const std::shared_future<void> innerEnded = innerDone.get_future().share();
    std::thread::id timerWork;
    bool innerOnWindowThread = true;
    QTimer::singleShot(0, qApp, [&] {
        aside::run([&] {
            timerWork = std::this_thread::get_id();
            innerOnWindowThread = aside::onWindowThread();
        });
        innerDone.set_value();
    });
    bool outerSawInner = false;
    aside::run([&] { outerSawInner = windowThreadDelivers(innerEnded); });
    EXPECT_TRUE(outerSawInner);
    EXPECT_NE(timerWork, std::this_thread::get_id());
    EXPECT_FALSE(innerOnWindowThread);
}

TEST(Aside, OffTheWindowThreadTheWorkRunsInPlace)
{
    std::thread::id caller, ran;
    bool onWindow = true;
    std::thread t([&] {
        caller = std::this_thread::get_id();
        onWindow = aside::onWindowThread();
        aside::run([&] { ran = std::this_thread::get_id(); });
        // Taking events off the window thread does nothing.
        aside::takeEvents();
    });
    t.join();
    EXPECT_FALSE(onWindow);
    EXPECT_EQ(ran, caller);
}
