// SPDX-License-Identifier: GPL-3.0-or-later
// Long work in the five-digit window while a meter streams: opening, exporting and saving a log of
// ten million records, and making the report preview of ten thousand. For each, the longest time
// the event loop did not run (how late a 5 ms timer came at the worst; the same for the meter alone
// says what the machine adds) and how long the work took;
// and for each link the frames the meter sent that the log did not get. The meter streams at the
// 19200-baud line rate on a pty, where a frame that finds the line's buffer full is lost as on a
// real port, and through the test HID platform as an adapter sending 100 reports a second.
// "--json" prints the figures as JSON for the table of figures; "serial" or "usb" runs that link
// alone, for a profiler.
#include "app/main_window.h"
#include "bench/window/window_figures.h"
#include "link/hid_device_controller.h"
#include "link/serial_port_driver.h"
#include "log/log_prompts.h"
#include "log/log_table.h"
#include "tests/link/pty.h"
#include "tests/support/adapter_reports.h"
#include "tests/support/saved_log.h"
#include "tests/support/test_hid_platform.h"
#include "tools/sim/frames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using kx::bench::Figures;

constexpr int kLargeLog = 10'000'000;
constexpr int kPreviewLog = 10'000;
constexpr auto kProbeInterval = std::chrono::milliseconds(5);
constexpr const char *kAdapter = "adapter";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class QuietBoxes : public kx::log::MessageBoxes {
public:
    void information(const QString &) override {}
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    Answer askSaveDiscardCancel(const QString &) override { return Answer::Discard; }
    int choose(const QString &, const QStringList &, int onClose) override { return onClose; }
};

// Answers each file dialog with the next path.
class ScriptedDialogs : public kx::log::FileDialogs {
public:
    std::optional<QString> saveFileName(const QStringList &, const QString &) override { return next(); }
    std::optional<QString> openFileName(const QStringList &) override { return next(); }
    bool setUpPrinter(QPrinter &) override { return false; }
    std::deque<QString> answers;

private:
    std::optional<QString> next()
    {
        if (answers.empty())
            return std::nullopt;
        QString path = answers.front();
        answers.pop_front();
        return path;
    }
};

// How late a 5 ms timer of the event loop comes at the worst while it lives.
class LatenessProbe {
public:
    LatenessProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_last = Clock::now();
        m_timer.start(kProbeInterval);
    }
    // Also runs `also` on every tick.
    std::function<void()> also;
    double worstMs()
    {
        tick();
        return ms(m_worst);
    }

private:
    void tick()
    {
        const auto now = Clock::now();
        m_worst = std::max(m_worst, now - m_last - kProbeInterval);
        m_last = now;
        if (also)
            also();
    }

    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_worst{};
};

// A meter that streams frames on a thread of its own until it goes: `sendFrame(i)` sends the i-th
// frame at the meter's pace and says whether it went out whole.
class Meter {
public:
    explicit Meter(const std::function<bool(std::size_t)> &sendFrame)
        : m_thread([this, sendFrame] {
            for (std::size_t i = 0; !m_stop; ++i)
                m_sent += sendFrame(i) ? 1 : 0;
        })
    {
    }
    ~Meter()
    {
        m_stop = true;
        m_thread.join();
    }
    Meter(const Meter &) = delete;
    Meter &operator=(const Meter &) = delete;
    std::size_t sent() const { return m_sent; }

private:
    std::atomic<bool> m_stop = false;
    std::atomic<std::size_t> m_sent = 0;
    std::thread m_thread;
};

// At the 19200-baud line rate into the pty; a frame that does not fit the line's buffer, whole or
// in part, is lost, as on a real port.
std::unique_ptr<Meter> serialMeter(kx::link::test::Pty &pty, const std::vector<std::string> &frames)
{
    ::fcntl(pty.master(), F_SETFL, ::fcntl(pty.master(), F_GETFL) | O_NONBLOCK);
    const auto byteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / 19200);
    return std::make_unique<Meter>([&pty, &frames, byteTime, due = Clock::now()](std::size_t i) mutable {
        const std::string &frame = frames[i % frames.size()];
        const bool whole = ::write(pty.master(), frame.data(), frame.size()) == ssize_t(frame.size());
        due += byteTime * long(frame.size());
        std::this_thread::sleep_until(due);
        return whole;
    });
}

// Through the adapter: a report every 10 ms, the meter's bytes seven at a time and an idle report
// after each frame.
std::unique_ptr<Meter> usbMeter(kx::link::test::TestHidPlatform &platform, const std::vector<std::string> &frames)
{
    return std::make_unique<Meter>([&platform, &frames, due = Clock::now()](std::size_t i) mutable {
        bool whole = true;
        for (const kx::link::test::Report &report : kx::link::test::adapterReports(frames[i % frames.size()])) {
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
            whole = platform.sendReport(kAdapter, report) && whole;
        }
        return whole;
    });
}

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class Bench {
public:
    Bench(kx::app::TFCOMM &window, ScriptedDialogs &dialogs, QTemporaryDir &dir, Figures &figures)
        : m_window(window)
        , m_dialogs(dialogs)
        , m_dir(dir)
        , m_figures(figures)
    {
        QObject::connect(&window.T38BDB(), &kx::log::LogTable::recordAppended, &window, [this] { ++m_logged; });
    }

    // The four pieces of long work while `meter` streams, and the frames it sent that were not logged.
    void run(const char *link, const std::function<std::unique_ptr<Meter>()> &meter)
    {
        // The line's first frame only brings the receiver in step with the meter.
        {
            const std::unique_ptr<Meter> warmUp = meter();
            runFor(300);
        }
        runFor(300);
        std::size_t sent = 0, logged = 0;
        // The work's time ends when `act` returns, or at `shownAt` when that is set.
        std::optional<Clock::time_point> shownAt;
        const auto measure = [&](const char *work, const char *label, const std::function<void()> &act,
                                 const std::function<void()> &onTick = {}) {
            const std::size_t loggedBefore = m_logged;
            double worst = 0;
            Clock::duration took{};
            {
                const std::unique_ptr<Meter> streaming = meter();
                runFor(300);
                LatenessProbe probe;
                probe.also = onTick;
                const auto start = Clock::now();
                shownAt.reset();
                act();
                took = shownAt.value_or(Clock::now()) - start;
                worst = probe.worstMs();
                runFor(300);
                sent += streaming->sent();
            }
            // What was under way when the meter stopped arrives now.
            runFor(500);
            logged += m_logged - loggedBefore;
            m_figures.add(std::string("stall_") + work + "_" + link,
                          std::string("Longest event-loop stall, ") + label + " (" + link + ")", worst, "ms");
            m_figures.add(std::string("took_") + work + "_" + link,
                          std::string("Time taken, ") + label + " (" + link + ")", ms(took), "ms");
        };
        // For comparison: the meter alone, on a machine as busy as it is now.
        measure("none", "the meter alone for 5 s", [] { runFor(5000); });
        measure("open", "opening 10 M records", [&] { open(m_dir.filePath(QStringLiteral("large.db"))); });
        measure("export", "exporting 10 M records", [&] { save(m_dir.filePath(QStringLiteral("large.txt"))); });
        measure("save", "saving 10 M records", [&] { save(m_dir.filePath(QStringLiteral("saved.db"))); });
        open(m_dir.filePath(QStringLiteral("preview.db")));
        bool previewed = false;
        measure("preview", "showing the preview of 10,000 records",
                [&] { m_window.findChild<QToolButton *>(QStringLiteral("BtPrint"))->click(); },
                [&] {
                    // Closed once shown and drawn.
                    QWidget *preview = QApplication::activeModalWidget();
                    if (!previewed && preview && preview->objectName() == u"ReportPreview" && preview->isVisible()) {
                        previewed = true;
                        shownAt = Clock::now();
                        QTimer::singleShot(100, preview, &QWidget::close);
                    }
                });
        if (!previewed)
            std::fprintf(stderr, "the preview did not open\n");
        m_figures.add(std::string("lost_") + link, std::string("Frames lost of those sent (") + link + ")",
                      double(sent - std::min(sent, logged)), "frames");
        m_figures.add(std::string("sent_") + link, std::string("Frames sent meanwhile (") + link + ")", double(sent),
                      "frames");
    }

private:
    void open(const QString &path)
    {
        m_dialogs.answers = {path};
        m_window.findChild<QToolButton *>(QStringLiteral("OpenDataFiles"))->click();
        if (!m_window.T38BDB().isOpenFile(path))
            std::fprintf(stderr, "%s did not open\n", qPrintable(path));
    }
    void save(const QString &path)
    {
        m_dialogs.answers = {path};
        m_window.findChild<QToolButton *>(QStringLiteral("saveas"))->click();
    }

    kx::app::TFCOMM &m_window;
    ScriptedDialogs &m_dialogs;
    QTemporaryDir &m_dir;
    Figures &m_figures;
    std::size_t m_logged = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    Figures figures("bench_long_work", arguments.contains(QStringLiteral("--json")));
    const bool bothLinks = !arguments.contains(QStringLiteral("serial")) && !arguments.contains(QStringLiteral("usb"));
    const auto runs = [&](const char *link) { return bothLinks || arguments.contains(QLatin1String(link)); };

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    for (const auto &[name, records] : {std::pair{"large.db", kLargeLog}, std::pair{"preview.db", kPreviewLog}}) {
        if (const kx::log::Status s = kx::test::writeSavedLog(dir.filePath(QLatin1String(name)), records); !s.ok()) {
            std::fprintf(stderr, "cannot write %s: %s\n", name, qPrintable(s.error));
            return 1;
        }
    }
    kx::link::test::Pty pty;
    qputenv("KX52B_COM1", QByteArray::fromStdString(pty.slavePath()));
    auto hid = std::make_shared<kx::link::test::TestHidPlatform>();
    kx::link::test::TestHidDevice adapter;
    adapter.InstanceID = kAdapter;
    hid->plug(adapter);

    QuietBoxes boxes;
    ScriptedDialogs dialogs;
    kx::app::TFCOMM window(
        kx::app::WindowServices{.boxes = &boxes, .dialogs = &dialogs, .beep = [] {}, .hidPlatform = hid});
    window.show();
    // Every frame is logged, however many.
    window.findChild<QCheckBox *>(QStringLiteral("RepeatSet"))->setChecked(false);
    window.findChild<QAction *>(QStringLiteral("limitess"))->trigger();

    std::vector<std::string> frames;
    for (const kx::sim::Frame &f : kx::sim::builtInScenario(kx::sim::Family::FiveDigit))
        frames.push_back(f.bytes);
    Bench bench(window, dialogs, dir, figures);

    if (runs("serial")) {
        if (!window.COMM2().Connect()) {
            std::fprintf(stderr, "cannot open the pty: %s\n", window.COMM2().LastError().c_str());
            return 1;
        }
        bench.run("serial", [&] { return serialMeter(pty, frames); });
        window.COMM2().Disconnect();
    }
    if (runs("usb")) {
        window.findChild<QPushButton *>(QStringLiteral("USBCon"))->click();
        for (int i = 0; i < 300 && hid->readChannels(kAdapter) == 0; ++i)
            runFor(10);
        if (hid->readChannels(kAdapter) == 0) {
            std::fprintf(stderr, "the adapter is not read\n");
            return 1;
        }
        bench.run("usb", [&] { return usbMeter(*hid, frames); });
    }
    figures.print();
    return 0;
}
