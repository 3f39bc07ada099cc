// The Help menu: the read-me and the change history in the text viewer, the web pages and the local page,
// a mail to the author, the update check and the About box. Links from the language file open only when they
// are web addresses, or, for the local page, a document that stays inside the program's folder.
#include "mainwindow/MainWindow.h"

#include "mainwindow/FileFilters.h"

#include "frame/core/AppVersion.h"
#include "frame/core/ByteText.h"
#include "frame/core/DialogPresenter.h"
#include "frame/widgets/ErrorReport.h"
#include "frame/core/Language.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/core/LogSink.h"
#include "frame/core/MessageBoxes.h"
#include "frame/core/OsVersion.h"
#include "frame/core/Paths.h"
#include "frame/core/ProgramState.h"
#include "frame/core/QmError.h"
#include "update/UpdateCheck.h"

#include <QAction>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace qm {

namespace {
constexpr int kWebSiteText = 207;
constexpr int kNotOpenedText = 2103;

// A web address from a language text: http or https with a host, else an invalid URL.
QUrl webAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

// A document of the program's folder: it must stay inside the folder once links and ".." are resolved, and be a
// page, a text or a PDF; else an invalid URL.
QUrl programDocument(const QString& name) {
    const QString folder = QFileInfo(programDir()).canonicalFilePath();
    const QString path = QFileInfo(programDir() + QLatin1Char('/') + name.trimmed()).canonicalFilePath();
    if (folder.isEmpty() || path.isEmpty() || !path.startsWith(folder + QLatin1Char('/'))) return {};
    static const QStringList documents = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("txt"),
                                          QStringLiteral("pdf")};
    if (!documents.contains(QFileInfo(path).suffix().toLower()) || !QFileInfo(path).isFile()) return {};
    return QUrl::fromLocalFile(path);
}
}  // namespace

void QuillmarMainForm::registerHelpCommands() {
    setCommand(QStringLiteral("menuHelpViewReadme"), [this] { menuHelpViewReadme_Click(); });
    setCommand(QStringLiteral("menuHelpViewChangeHistory"), [this] { menuHelpViewChangeHistory_Click(); });
    setCommand(QStringLiteral("menuHelpGotoQuillmarWebsite"), [this] { menuHelpGotoWebsite_Click(0); });
    setArrayCommand(QStringLiteral("menuHelpGotoWebsite"), [this](int i) { menuHelpGotoWebsite_Click(i); });
    setCommand(QStringLiteral("menuHelpContactAuthor"), [this] { menuHelpContactAuthor_Click(); });
    setCommand(QStringLiteral("menuHelpCheckUpdates"), [this] { menuHelpCheckUpdates_Click(); });
    setCommand(QStringLiteral("menuHelpAbout"), [this] { menuHelpAbout_Click(); });
}

UpdateCheck& QuillmarMainForm::updateCheck() {
    if (!updateCheck_) {
        UpdateUi ui;
        ui.owner = [this] { return static_cast<QWidget*>(this); };
        ui.panel1 = [this] { return panelText(1); };
        ui.setPanel1 = [this](const QString& text) { setPanelText(1, text); };
        ui.menuCaption = [this] { return menuItem(QStringLiteral("menuHelpCheckUpdates"))->text(); };
        ui.helpMenuCaption = [this] { return menuItem(QStringLiteral("MenuBar(8)"))->text(); };
        ui.choosePackagePath = [this](const QString& proposed) {
            FileDialogRequest request;
            request.title = LoadResString(2216);
            request.folder = programDir();
            request.fileName = proposed;
            request.filters = dialogFilters(openDialogFilter(LoadResString(2217)));
            request.askOverwrite = true;
            return dialogs().saveFileName(this, request).path;
        };
        ui.icon = windowIcon();
        updateCheck_ = std::make_unique<UpdateCheck>(std::move(ui));
    }
    return *updateCheck_;
}

void QuillmarMainForm::menuHelpCheckUpdates_Click() { updateCheck().menuHelpCheckUpdates_Click(); }

void QuillmarMainForm::viewHelpFile(const QString& itemName, const QString& fileName) {
    const QString path = programDir() + QLatin1Char('/') + fileName;
    try {
        ViewTextFile(RemoveMenuControlChars(menuItem(itemName)->text()), path);
    } catch (const QmError& e) {
        ShowErrorMsg(this, QmError(e.number(), path + kCrLf + kCrLf + e.description(), e.source(), e.helpRef()),
                     QString(), {});
    }
}

void QuillmarMainForm::menuHelpViewReadme_Click() {
    viewHelpFile(QStringLiteral("menuHelpViewReadme"), QStringLiteral("Readme.txt"));
}

void QuillmarMainForm::menuHelpViewChangeHistory_Click() {
    viewHelpFile(QStringLiteral("menuHelpViewChangeHistory"),
                 (app::BetaBuild ? QStringLiteral("Beta") : QString()) + QStringLiteral("ChangeHistory.txt"));
}

void QuillmarMainForm::menuHelpGotoWebsite_Click(int Index) {
    const QString target = LoadResString(kWebSiteText + Index, 2).trimmed();
    const QUrl url = Index == 1 ? programDocument(target) : webAddress(target);
    if (!url.isValid()) {
        // Language files are anyone's data: a link that is neither a web page nor a document of ours stays shut.
        WriteLogFile(QStringLiteral("! WARNING: Help link not opened: ") + singleLineText(target));
        return;
    }
    const QString item = Index == 0 ? QStringLiteral("menuHelpGotoQuillmarWebsite")
                                    : QStringLiteral("menuHelpGotoWebsite(%1)").arg(Index);
    // A text of ours is shown in the program: a desktop that opens documents may not be there.
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().compare(u"txt", Qt::CaseInsensitive) == 0) {
        viewHelpFile(item, target);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        ShowInfoMsg(this,
                    LoadResString(kNotOpenedText)
                        .replace(QStringLiteral("%%"), url.toDisplayString(QUrl::PreferLocalFile)),
                    RemoveMenuControlChars(menuItem(item)->text()));
}

void QuillmarMainForm::menuHelpContactAuthor_Click() {
    const QString caption = RemoveMenuControlChars(menuItem(QStringLiteral("menuHelpContactAuthor"))->text());
    const QString subject = app::AppTitle + QLatin1Char(' ') + app::AppVersionText + QStringLiteral(": ") + caption;
    const QString program = app::AppTitle + QStringLiteral(" v") + app::AppVersionText + QStringLiteral(" [") +
                            app::CurrentLanguage + QLatin1Char(']');
    const QString body = LoadResString(2100).replace(QStringLiteral("%%"), program) + QStringLiteral("  ") +
                         QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + kCrLf + kCrLf +
                         LoadResString(2102) + QLatin1Char(':') + kCrLf + kCrLf;
    MailToSupport(this, subject, body, caption);
}

QString QuillmarMainForm::aboutText() const {
    QStringList lines;
    lines << app::AppTitle + QStringLiteral(" v") + app::AppVersionText + QStringLiteral("  [") + app::CurrentLanguage +
                 QLatin1Char(']');
    lines << QString();
    lines << GetOSVersionText() + QStringLiteral("  [") + GetUserLanguageCode() + QLatin1Char(']');
    if (app::DebugMode || app::VerboseDebugMode)
        lines << QStringLiteral("System font: %1 %2pt").arg(app::AppFont.Name).arg(app::AppFont.Size);
    lines << QString() << LoadResString(2402) << QString();
    lines << LoadResString(2403) + QLatin1Char(' ') + QString::fromLatin1(qVersion());
    lines << QString();
    lines << QStringLiteral("Copyright (C) ") + QString::number(QDate::currentDate().year()) + QStringLiteral(". ") +
                 LoadResString(2404);
    return lines.join(kCrLf);
}

void QuillmarMainForm::menuHelpAbout_Click() {
    MsgBoxApi(this, aboutText(), box::OkOnly, QStringLiteral("About ") + app::AppTitle);
}

}  // namespace qm
