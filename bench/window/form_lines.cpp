// Lines per second of a flooding child through the real main window (offscreen): its runner set
// as the go button sets it, the lines reaching Memo1, timed until the view shows the last one.
#include "bench/support/bench_support.h"
#include "frontend/unit1.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/toolkit/widgets/qt/native.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

int main(int argc, char** argv) {
    const long count = bench::CountArgument(argc, argv, 1000000);
    const QString lastLine = QString::fromStdString("line " + std::to_string(count));
    TApplication application(argc, argv);
    TForm1* Form1 = nullptr;
    application.CreateForm(Form1);
    TConsoleRunner* runner = Form1->ConsoleRunner1;
    runner->CommandLine = bench::FloodCommandLine(count);
    runner->SetTargetLines(&Form1->Memo1->Lines());

    bench::Clock::time_point start;
    double seconds = 0;
    // Looks for the end only a few times a second, so the looking costs the flood nothing.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QPlainTextEdit* view = NativeEditor(*Form1->Memo1);
        if (runner->Running() || view->document()->lastBlock().text() != lastLine) return;
        seconds = bench::SecondsSince(start);
        application.Terminate();
    });
    QTimer::singleShot(0, [&] {
        start = bench::Clock::now();
        runner->Start();
        watch.start(5);
    });
    application.Run();

    bench::Expect(seconds > 0, "the last line in the view");
    bench::Report(static_cast<double>(count) / seconds);
}
