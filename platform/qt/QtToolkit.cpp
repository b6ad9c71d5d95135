// The Qt backend of the toolkit: one QApplication, the classic "Windows" style, Tahoma.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QRawFont>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <dlfcn.h>

#include "platform/qt/QtForm.h"
#include "platform/qt/QtText.h"
#include "platform/Toolkit.h"

#ifndef VORNELIK_FONT_DIR
#define VORNELIK_FONT_DIR "/usr/share/wine/fonts"
#endif

namespace platform::qt {
namespace {

// Resources live under this prefix in the executable's Qt resources.
const QString ResourceRoot = QStringLiteral(":/resources/");

// The form is designed in Tahoma. Debian's fonts-wine ships a compatible
// face that fontconfig does not list, so the program adds it itself.
void EnsureTahoma() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive)) return;
    const QDir fonts(QStringLiteral(VORNELIK_FONT_DIR));
    for (const QString& file : {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")}) {
        if (fonts.exists(file)) QFontDatabase::addApplicationFont(fonts.filePath(file));
    }
}

QIcon MainIcon() {
    QIcon icon;
    const QDir images(ResourceRoot + QStringLiteral("MAINICON"));
    for (const QString& file : images.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(images.filePath(file));
    return icon;
}

// The height Windows gives a line of text in this font: its Windows ascent
// and descent, each rounded to pixels. The forms were designed by it; Qt's
// own metrics follow the typographic ascent some fonts ask for (Tahoma among
// them) and come out two pixels short, which would shrink every form drawn
// in the very font it was designed in. 0 when the font has no such table.
int WindowsTextHeight(const QRawFont& font) {
    const QByteArray os2 = font.fontTable("OS/2");
    const qreal unitsPerEm = font.unitsPerEm();
    if (!font.isValid() || os2.size() < 78 || unitsPerEm <= 0) return 0;
    const auto word = [&os2](int at) { return (static_cast<uchar>(os2[at]) << 8) | static_cast<uchar>(os2[at + 1]); };
    const qreal pixels = font.pixelSize();
    return qRound(pixels * word(74) / unitsPerEm) + qRound(pixels * word(76) / unitsPerEm);
}

// The program's name, version and maker come from the version record it
// carries, as on Windows, so that the layer knows nothing of the program.
void ApplyVersionRecord() {
    const QSettings record(ResourceRoot + QStringLiteral("VERSIONINFO"), QSettings::IniFormat);
    const auto field = [&record](const char* key) {
        return record.value(QStringLiteral("StringFileInfo/") + QLatin1String(key)).toString();
    };
    if (const QString name = field("ProductName"); !name.isEmpty()) QApplication::setApplicationName(name);
    if (const QString version = field("ProductVersion"); !version.isEmpty())
        QApplication::setApplicationVersion(version);
    if (const QString maker = field("CompanyName"); !maker.isEmpty()) QApplication::setOrganizationName(maker);
    QGuiApplication::setDesktopFileName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

class QtToolkit : public Toolkit {
public:
    QtToolkit(int& argc, char** argv) {
        if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
        ApplyVersionRecord();
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
        EnsureTahoma();
        const QIcon icon = MainIcon();
        if (!icon.isNull()) QApplication::setWindowIcon(icon);
    }

    std::optional<std::string> Resource(std::string_view name) override {
        QFile file(ResourceRoot + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll().toStdString();
    }

    int ScreenPixelsPerInch() override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? qRound(screen->logicalDotsPerInch()) : 96;
    }

    int MeasureZeroHeight(const FontDesign& font) override {
        const QFont face = MakeFont(font);
        if (const int windowsHeight = WindowsTextHeight(QRawFont::fromFont(face))) return windowsHeight;
        return QFontMetrics(face).size(Qt::TextSingleLine, QStringLiteral("0")).height();
    }

    std::unique_ptr<NativeForm> CreateForm(const FormDesign& design) override { return std::make_unique<QtForm>(design); }

    // Linux shows the window's caption on its task button, so the title has
    // nowhere else to go; the error boxes get it from the caller.
    void SetTitle(std::u16string_view /*title*/) override {}

    // Nothing on Linux hands a program a show command.
    ShowCommand StartupShowCommand() override { return ShowCommand::Normal; }

    int Run(NativeForm& mainForm, ShowCommand show) override {
        QWidget& window = static_cast<QtForm&>(mainForm).Window();
        switch (show) {
            case ShowCommand::Maximized:
                window.showMaximized();
                break;
            case ShowCommand::MinimizedNoActivate:
                window.setAttribute(Qt::WA_ShowWithoutActivating);
                window.showMinimized();
                break;
            case ShowCommand::Normal:
                window.show();
                break;
        }
        QApplication::exec();
        return 0;
    }

    void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override {
        QMessageBox box(QMessageBox::Critical, ToQString(caption), WithLineFeeds(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    std::string ModuleFileName() override {
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    }

    std::uintptr_t ModuleBase() override {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&CreateToolkit), &info)) return 0;
        return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    }

private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace
}  // namespace platform::qt

namespace platform {

std::unique_ptr<Toolkit> CreateToolkit(int& argc, char** argv) { return std::make_unique<qt::QtToolkit>(argc, argv); }

}  // namespace platform
