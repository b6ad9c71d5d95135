// WindowProbe: preloaded into the packaged window by the package test. When
// the program enters its event loop, the probe reports the window it shows
// (its title, the sizes of its icon, its desktop entry) on standard error and
// ends the loop, so the program closes as if its window had been closed.
// The program itself carries nothing for the test.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace {

void ReportAndQuit() {
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        QList<int> widths;
        for (const QSize& size : window->icon().availableSizes()) widths << size.width();
        std::sort(widths.begin(), widths.end());
        QStringList sizes;
        for (int width : widths) sizes << QString::number(width);
        std::fprintf(stderr, "window: %s\nicon sizes: %s\ndesktop entry: %s\n", qUtf8Printable(window->title()),
                     qUtf8Printable(sizes.join(QLatin1Char(' '))), qUtf8Printable(QGuiApplication::desktopFileName()));
    }
    QCoreApplication::quit();
}

}  // namespace

// Found before Qt's own by the dynamic linker, which the program calls
// through; Qt's is then run as usual.
int QApplication::exec() {
    using Exec = int (*)();
    static const auto qtExec = reinterpret_cast<Exec>(dlsym(RTLD_NEXT, "_ZN12QApplication4execEv"));
    if (qtExec == nullptr) {
        std::fprintf(stderr, "window probe: Qt's QApplication::exec not found\n");
        return 3;
    }
    QTimer::singleShot(0, &ReportAndQuit);
    return qtExec();
}
