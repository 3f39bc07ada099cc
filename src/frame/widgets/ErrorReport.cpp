/*
 * Composes an error report as plain text, packs it into a mailto link and hands that to an
 * exchangeable link opener. SendErrorReport gathers the environment and builds the body,
 * MailToSupport adds the address and falls back to a message box, and OpenUrlEscaped passes the
 * link to the opener in use. Values are percent-encoded before the link is joined, so the later
 * escaping of the whole link finds nothing left to change in it. InstallErrorReport connects this
 * path to the error box.
 */
#include "frame/widgets/ErrorReport.h"

#include "frame/core/ByteText.h"
#include "frame/core/Language.h"
#include "frame/core/MessageBoxes.h"
#include "frame/widgets/LocaleFont.h"
#include "frame/widgets/MainWindowHost.h"
#include "frame/core/OsVersion.h"
#include "frame/core/ProgramState.h"
#include "frame/core/Settings.h"
#include "frame/core/ShellHooks.h"

#include <QDesktopServices>
#include <QLocale>
#include <QUrl>

namespace qm {

namespace {
constexpr qsizetype kListedFrames = 20;
constexpr int kNoMailProgramText = 2104;

class QtUrlOpener final : public UrlOpener {
public:
    bool openUrl(QWidget*, const QString& link) override {
        const QUrl url = openableMailLink(link);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
};

QtUrlOpener g_qtOpener;
// Not owned; nullptr means that g_qtOpener is used.
UrlOpener* g_opener = nullptr;

// The listed escapes of the whole link, in their order; they never touch "%", so an encoded link stays as it is.
QString escapeListed(QString link) {
    link.replace(QLatin1Char('@'), QStringLiteral("%40"));
    link.replace(QLatin1Char('-'), QStringLiteral("%2d"));
    link.replace(kCrLf, QStringLiteral("%0D%0A"));
    link.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
    link.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
    link.replace(QLatin1Char(' '), QStringLiteral("%20"));
    link.replace(QLatin1Char('.'), QStringLiteral("%2e"));
    return link;
}

// One value of a mailto link. Letters, digits and the delimiters a value may hold stay; the listed characters
// take their listed codes; everything else, "%", "&", "?", "#", "+" and non-ASCII included, is percent-encoded
// as UTF-8.
QString encodeMailValue(const QString& value) {
    // None of these characters is in the list of escapeListed, so a value encoded here passes
    // through that function unchanged.
    static const QByteArray kKept = QByteArrayLiteral("_~!$'()*,;:");
    QString out;
    const QByteArray utf8 = value.toUtf8();
    // A byte becomes at most three characters, as in "%0A", so the string does not have to grow in
    // the loop.
    out.reserve(utf8.size() * 3);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // Plain char may be signed; the unsigned value keeps bytes from 0x80 up positive for the
        // range tests and the hex digits.
        const auto u = quint8(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || kKept.contains(c)) {
            out.append(QLatin1Char(c));
        } else if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            out.append(QStringLiteral("%0D%0A"));
            ++i;
        } else if (c == '@' || c == '-' || c == '\r' || c == '\n' || c == ' ' || c == '.') {
            // Takes the code from escapeListed so that both paths write the same form: "-" becomes
            // %2d here, not the upper-case %2D that the general branch would give.
            out.append(escapeListed(QString(QLatin1Char(c))));
        } else {
            // Works byte by byte on the UTF-8 form: "ü" is C3 BC and becomes %C3%BC. A tab is 9
            // and needs the padding to become %09.
            out.append(QLatin1Char('%')).append(QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0')));
        }
    }
    return out;
}

QString optionsText() {
    QString s;
    if (app::ExpertMode) s += QStringLiteral("[Expert Mode]");
    if (app::DebugMode) s += QStringLiteral(" [Debug Mode]");
    if (app::VerboseDebugMode) s += QStringLiteral(" [Verbose Debug Mode]");
    if (shellHooks().simulationMode()) s += QStringLiteral(" [Simulation Mode]");
    if (app::E31Mode) s += QStringLiteral(" [E31 Mode]");
    return s;
}

// The telephone units' frames carry Bluetooth passkeys; they never leave the machine in a report.
bool isTelephoneFrame(const QByteArray& f) {
    // Without the cast, a signed char holding 0xC8 would compare as -56 and never match.
    const auto telephone = [](char address) { return quint8(address) == 0xC8 || quint8(address) == 0xCA; };
    // The first and the third byte are both tested, so a frame is held back whichever of the two
    // carries the address. The frame must not be empty; stackText checks that first.
    return telephone(f[0]) || (f.size() > 2 && telephone(f[2]));
}

QString stackText(const QList<QByteArray>& receiveStack) {
    QList<QByteArray> frames;
    for (const QByteArray& f : receiveStack)
        if (!f.isEmpty() && !isTelephoneFrame(f)) frames.append(f);
    if (frames.isEmpty()) return QStringLiteral("No messages in stack") + kCrLf;
    // Cuts after filtering, so that skipped frames take none of the 20 places. With 23 frames left
    // the list starts at index 3; with 5, qMax turns -15 into 0 and all are listed.
    const QList<QByteArray> listed = frames.mid(qMax<qsizetype>(0, frames.size() - kListedFrames));
    const qsizetype n = listed.size();
    // Both %1 take the same number, since the listed frames are numbered from 1 and the newest
    // comes last: with 5 frames, "Msg 5" is the newest.
    QString s = QStringLiteral("Showing last %1 messages, Msg %1 is the newest message").arg(n) + kCrLf;
    for (qsizetype i = 0; i < n; ++i)
        s += QStringLiteral("Msg %1: ").arg(i + 1) + BytesToHex(listed[i]) + kCrLf;
    return s;
}
}  // namespace

QUrl openableMailLink(const QString& link) {
    // Strict parsing makes a malformed link invalid, where the tolerant mode would try to repair
    // it.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) != 0) return {};
    return url;
}

UrlOpener& urlOpener() { return g_opener ? *g_opener : g_qtOpener; }

// The caller keeps ownership, and the opener must live until it is replaced. The returned pointer
// may be nullptr; passing it back in restores the earlier state either way.
UrlOpener* setUrlOpener(UrlOpener* opener) {
    UrlOpener* previous = g_opener;
    g_opener = opener;
    return previous;
}

QString supportMailAddress() {
    return GetSetting(QString::fromUtf16(kSupportAddressKey), QString::fromUtf16(kDefaultSupportAddress));
}

ReportEnvironment currentReportEnvironment() {
    // The values fill ReportEnvironment by position, so their order must follow its fields.
    return {GetOSVersionText(), GetUserLanguageCode(), app::AppFont.Name, app::AppFont.Size,
            QDateTime::currentDateTime()};
}

QString errorReportSubject() {
    return app::AppTitle + QStringLiteral(" v") + app::AppVersionText + QStringLiteral(" Error Report");
}

QString errorReportBody(const QString& title, const QString& errorText, const QString& source,
                        const QList<QByteArray>& receiveStack, const ReportEnvironment& env) {
    // Only the part before the first tab goes into the report: "Timeout\tdetails" gives "Timeout".
    // Text without a tab is taken whole.
    const QString textPart = errorText.section(QLatin1Char('\t'), 0, 0);
    QString b;
    b += QStringLiteral("----Error Report----") + kCrLf;
    b += QStringLiteral("App:        ") + app::AppTitle + QStringLiteral(" v") + app::AppVersionText +
         QStringLiteral(" [") + app::CurrentLanguage + QStringLiteral("]") + kCrLf;
    b += QStringLiteral("Options:    ") + optionsText() + kCrLf;
    b += QStringLiteral("Date:       ") + QLocale::system().toString(env.now, QLocale::ShortFormat) + kCrLf;
    b += kCrLf;
    b += QStringLiteral("----System----") + kCrLf;
    b += env.osText + QStringLiteral("  [") + env.languageCode + QStringLiteral("]  [") + env.fontName +
         QLatin1Char(' ') + QString::number(env.fontPoints) + QStringLiteral("pt]") + kCrLf;
    b += kCrLf;
    b += QStringLiteral("----Error----") + kCrLf;
    b += QStringLiteral("Title:     ") + title.trimmed() + kCrLf;
    b += QStringLiteral("Source:    ") + source.trimmed() + kCrLf;
    b += QStringLiteral("Desc:      ") + textPart.trimmed() + kCrLf;
    b += kCrLf;
    b += QStringLiteral("----ReceiveMsgStack----") + kCrLf;
    b += stackText(receiveStack);
    b += kCrLf + kCrLf;
    return b;
}

QString mailtoLink(const QString& address, const QString& subject, const QString& body) {
    // The address is encoded like the other values, so its "@" travels as %40. Only the "?", "&"
    // and "=" written here act as separators.
    return QStringLiteral("mailto:") + encodeMailValue(address) + QStringLiteral("?subject=") +
           encodeMailValue(subject) + QStringLiteral("&body=") + encodeMailValue(body);
}

bool OpenUrlEscaped(QWidget* owner, const QString& link) {
    return urlOpener().openUrl(owner, escapeListed(link));
}

bool MailToSupport(QWidget* owner, const QString& subject, const QString& body, const QString& title) {
    // Read once, so that the mail and the message box name the same address.
    const QString address = supportMailAddress();
    if (OpenUrlEscaped(owner, mailtoLink(address, subject, body))) return true;
    // Without a mail program nothing would show: the user gets the address to write to by hand.
    ShowInfoMsg(owner, LoadResString(kNoMailProgramText).replace(QStringLiteral("%%"), address), title);
    return false;
}

bool SendErrorReport(const QString& title, const QString& errorText, const QString& source,
                     const QList<QByteArray>& receiveStack, QWidget* owner) {
    const QString body = errorReportBody(title, errorText, source, receiveStack, currentReportEnvironment());
    // The report's subject also serves as the title of the fallback box; the error box's own title
    // appears only in the body.
    return MailToSupport(owner ? owner : mainWindow(), errorReportSubject(), body, errorReportSubject());
}

namespace {
class MailedErrorReport final : public ErrorReportSender {
public:
    bool sendErrorReport(const ErrorReportRequest& r) override {
        // The request passes no owner here, so SendErrorReport uses the main window.
        return SendErrorReport(r.title, r.text, r.source, r.frames);
    }
};
}  // namespace

void InstallErrorReport() {
    // Static because only its address is handed over, which must stay valid after this function
    // returns. A repeated call installs the same object again.
    static MailedErrorReport report;
    setErrorReportSender(&report);
}

}  // namespace qm
