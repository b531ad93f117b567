// CPU time of the window program (offscreen), children excluded, while its runner waits on a
// child that sleeps without output, as a share of one core.
#include "bench/idle/cpu_share.h"
#include "bench/support/bench_support.h"
#include "frontend/unit1.h"
#include "platform/toolkit/widgets/application.h"
#include "platform/winapi/command_line.h"
#include "tests/support/child_helper_path.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <optional>

int main(int argc, char** argv) {
    const long sleepMs = bench::CountArgument(argc, argv, 10000);
    TApplication application(argc, argv);
    TForm1* Form1 = nullptr;
    application.CreateForm(Form1);
    TConsoleRunner* runner = Form1->ConsoleRunner1;
    runner->CommandLine = QuoteArgument(ChildHelperPath()) + " sleep " + std::to_string(sleepMs);
    runner->SetTargetLines(&Form1->Memo1->Lines());

    std::optional<bench::CpuShare> share;
    double percent = 0;
    bool silent = false;
    // Called on the runner's worker: the figure is taken on the main thread.
    runner->OnTerminated = [&](TObject*, DWORD) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                percent = share->PercentOfOneCore();
                silent = Form1->Memo1->Lines().Count() == 0;
                application.Terminate();
            },
            Qt::QueuedConnection);
    };
    // Once the window has been shown and painted, which is not idle time.
    QTimer::singleShot(500, [&] {
        share.emplace();
        runner->Start();
    });
    application.Run();

    bench::Expect(percent > 0 && silent, "a silent run");
    bench::Report(percent);
}
