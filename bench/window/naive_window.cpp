// Lines per second of a flooding child shown the naive way: QProcess read line by line, each line
// appended to a visible QPlainTextEdit on its own (offscreen platform).
#include "bench/support/bench_support.h"
#include "tests/support/child_helper_path.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long count = bench::CountArgument(argc, argv, 100000);
    QStringList arguments;
    for (const auto& argument : bench::FloodArguments(count))
        arguments << QString::fromStdString(argument);

    QPlainTextEdit memo;
    memo.setReadOnly(true);
    memo.resize(640, 480);
    memo.show();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        while (process.canReadLine()) {
            QByteArray line = process.readLine();
            line.chop(1);
            memo.appendPlainText(QString::fromLocal8Bit(line));
        }
    });
    QObject::connect(&process, &QProcess::finished, &app, &QCoreApplication::quit);

    const auto start = bench::Clock::now();
    process.start(QString::fromUtf8(ChildHelperPath()), arguments);
    app.exec();
    // What is shown counts: the last layout and paint belong to the run.
    QApplication::processEvents();
    const double seconds = bench::SecondsSince(start);

    bench::Expect(memo.document()->blockCount() == count, "every line in the editor");
    bench::Report(static_cast<double>(count) / seconds);
}
