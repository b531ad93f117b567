// Lines per second of a flooding child read by QProcess line by line into a QStringList: what a
// plain Qt program would do.
#include "bench/support/bench_support.h"
#include "tests/support/child_helper_path.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long count = bench::CountArgument(argc, argv, 1000000);
    QStringList arguments;
    for (const auto& argument : bench::FloodArguments(count))
        arguments << QString::fromStdString(argument);

    QStringList lines;
    QProcess process;
    // Standard error joins standard output, so the one read handler below sees both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        // One signal can cover many lines or end in the middle of one. The loop takes the complete
        // lines and leaves an unfinished tail buffered until its newline arrives.
        while (process.canReadLine()) {
            QByteArray line = process.readLine();
            line.chop(1);
            lines << QString::fromLocal8Bit(line);
        }
    });
    // Without this connection exec() would not return when the child ends.
    QObject::connect(&process, &QProcess::finished, &app, &QCoreApplication::quit);

    const auto start = bench::Clock::now();
    process.start(QString::fromUtf8(ChildHelperPath()), arguments);
    app.exec();
    const double seconds = bench::SecondsSince(start);

    bench::Expect(lines.size() == count, "every line");
    bench::Report(static_cast<double>(count) / seconds);
}
