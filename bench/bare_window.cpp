// A bare Qt window with a label and a line edit, shown the way the trainer's
// window is, to compare start-up time and memory against: both load the fonts. Prints the monotonic time at which the window was
// exposed (ns) and the peak resident memory (KiB).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Call"), &window));
    layout->addWidget(new QLineEdit(&window));
    window.resize(488, 415);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const long cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    std::printf("%lld %ld %ld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec, usage.ru_maxrss, cpuUs);
    return 0;
}
