// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/window/meter_streams.h"

#include "app/main_window.h"
#include "link/serial_port_driver.h"
#include "tests/support/paint_counter.h"
#include "tests/support/process_usage.h"
#include "tests/support/simulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

#include <string>

namespace kx::bench {

namespace {

// A meter as the simulator plays it: the frames and their pace.
struct Stream {
    // Prefix of every figure key of this stream, and the name that ONLY is compared with in
    // meterStreamFigures.
    const char *key;
    const char *label;
    // Arguments for the simulator program; measure starts two simulators with this same list, so
    // the window and the decoder read the same stream.
    QStringList simulator;
};

#if defined(KX52B_BUILD_40K)
// Bytes in one frame of this build; measure divides the bytes received by it to count frames, so
// the count holds only while every frame of the stream has this length.
constexpr int kFrameBytes = 11;
const Stream kStreams[] = {
    {"varying", "40k, varying readings at the line rate (22 frames/s at 2400 bit/s)",
     {"--family", "five-digit", "--interval", "0"}},
    {"fast", "40k, varying readings at 19200 bit/s (170 frames/s)",
     {"--family", "five-digit", "--interval", "0", "--baud", "19200"}},
};
#else
constexpr int kFrameBytes = 14;
// A steady reading, a frame the meter sends while its display shows no digits, and a frequency
// reading: the frames of the decoders' own test.
const Stream kStreams[] = {
    {"real_own_pace", "4k, a meter's frames at its own pace (2.5 frames/s)",
     {"--family", "segment", "--frames-file", KX52B_METER_FRAMES, "--interval", "400"}},
    {"real_line_rate", "4k, the same frames at the line rate (17 frames/s at 2400 bit/s)",
     {"--family", "segment", "--frames-file", KX52B_METER_FRAMES, "--interval", "0"}},
    {"varying", "4k, varying readings at the line rate (17 frames/s)", {"--family", "segment", "--interval", "0"}},
};
#endif

// The window's parts whose paint events are counted, by object name; the rest counts as elsewhere.
struct Part {
    const char *key;
    const char *name;
};
constexpr Part kParts[] = {
    {"lcd", "Panel1"},   {"gauge", "KD"},   {"backdrop", "KD2"}, {"bar", "PBar2"},
    {"chart", "Chtshow"}, {"grid", "DBGrid1"}, {"limits", "Panel3"}, {"failures", "FrameFailures"},
};

// Time the stream runs before the counters are reset, so the port opening and the first frames
// stay out of the figures.
constexpr int kWarmUpMilliseconds = 2000;

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Adds this stream's figures: it counts bytes, CPU and paints over SECONDS after a warm-up, and
// turns them into shares of a core and figures a frame.
void measure(Figures &figures, app::TFCOMM &window, const Stream &stream, int seconds)
{
    // Two simulators, one for the window and one for the decoder, so neither reads the other's
    // port.
    test::Simulator windowMeter(QStringLiteral(KX52B_SIM), stream.simulator);
    test::Simulator decoderMeter(QStringLiteral(KX52B_SIM), stream.simulator);
    // Points KX52B_COM1 at this stream's port before Connect below opens it.
    qputenv("KX52B_COM1", windowMeter.port().toLocal8Bit());
    link::TSerialPortDriver &driver = window.COMM2();
    // On failure the stream adds no figures and the decoder is never started.
    if (!driver.Connect()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(windowMeter.port()), driver.LastError().c_str());
        return;
    }
    QProcess decoder;
    decoder.setStandardOutputFile(QProcess::nullDevice());
    // The decoder runs ten seconds longer than the measurement so it is still reading through the
    // warm-up and the measured span: 20 gives it 30 seconds against 2 + 20. It is ended below.
    decoder.start(QStringLiteral(KX52B_DECODER),
                  {"--port", decoderMeter.port(), "--seconds", QString::number(seconds + 10)});
    decoder.waitForStarted();

    long bytes = 0;
    const auto receive = driver.OnReceiveData;
    // Wraps the window's handler and calls it first, so the window works as usual while the bytes
    // are counted; the wrapper captures locals by reference and is taken out again before
    // returning.
    driver.OnReceiveData = [&](link::TSerialPortDriver *sender, const char *data, std::int32_t size) {
        receive(sender, data, size);
        bytes += size;
    };
    // A name the window lacks gives a null entry, which gets no figure of its own below.
    std::vector<const QWidget *> parts;
    for (const Part &part : kParts)
        parts.push_back(window.findChild<QWidget *>(QLatin1String(part.name)));
    test::PaintCounter paints(parts);

    runFor(kWarmUpMilliseconds);
    // Paints and bytes counted during the warm-up are dropped here.
    paints.reset();
    const long bytes0 = bytes;
    const double own0 = test::processCpuSeconds(getpid());
    const double decoder0 = test::processCpuSeconds(pid_t(decoder.processId()));
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    // CPU seconds over wall seconds as a percentage: 2 s over 20 s gives 10.
    const double own = 100 * (test::processCpuSeconds(getpid()) - own0) / elapsed;
    const double decoderShare = 100 * (test::processCpuSeconds(pid_t(decoder.processId())) - decoder0) / elapsed;
    // Never below one, so the divisions a frame below cannot divide by zero; frames are not
    // rounded: 340 bytes of 14-byte frames count as about 24.3.
    const double frames = std::max(1.0, double(bytes - bytes0) / kFrameBytes);

    driver.OnReceiveData = receive;
    driver.Disconnect();
    decoder.terminate();
    decoder.waitForFinished(5000);

    const std::string key = stream.key;
    const std::string label = stream.label;
    figures.add(key + "_cpu", label + ": window CPU", own, "% of a core");
    figures.add(key + "_decoder_cpu", label + ": headless decoder CPU", decoderShare, "% of a core");
    // Zero when the decoder showed no CPU, instead of dividing by it.
    figures.add(key + "_ratio", label + ": window CPU / decoder CPU", decoderShare > 0 ? own / decoderShare : 0, "x");
    figures.add(key + "_frames_per_s", label + ": frames a second", frames / elapsed, "frames/s");
    figures.add(key + "_paints", label + ": paint events a frame", paints.total() / frames, "");
    // parts was built in kParts order, so index i names the same part in both.
    for (std::size_t i = 0; i < std::size(kParts); ++i)
        if (parts[i])
            figures.add(key + "_paints_" + kParts[i].key, label + ": paint events a frame, " + kParts[i].name,
                        paints.of(parts[i]) / frames, "");
    figures.add(key + "_paints_elsewhere", label + ": paint events a frame, elsewhere", paints.elsewhere() / frames,
                "");
}

} // namespace

// Measures each stream of the build in order, or only the one whose key equals ONLY; a key that
// matches none measures nothing. Each stream connects and disconnects the window's driver.
void meterStreamFigures(Figures &figures, app::TFCOMM &window, int seconds, const QString &only)
{
    for (const Stream &stream : kStreams)
        if (only.isEmpty() || only == QLatin1String(stream.key))
            measure(figures, window, stream, seconds);
    // main sets the variable back to its own pty afterwards.
    qunsetenv("KX52B_COM1");
}

} // namespace kx::bench
