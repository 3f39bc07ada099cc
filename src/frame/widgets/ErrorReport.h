#pragma once
// The error report: a mail to the support address, composed from the error box's data and handed to the
// system's mail program through a mailto link.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QUrl;
class QWidget;

namespace qm {

// Opens links in the system's default handler. The program uses the Qt one; tests install a recorder.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the (already escaped) link; false when it was refused or could not be handed on.
    virtual bool openUrl(QWidget* owner, const QString& link) = 0;
};

UrlOpener& urlOpener();
// The link as a URL when it is a mailto link; an invalid URL otherwise (the Qt opener opens nothing else).
QUrl openableMailLink(const QString& link);
// Installs an opener (nullptr restores the Qt one); returns the previous one.
UrlOpener* setUrlOpener(UrlOpener* opener);

// Settings key of the support address, and its value when the key is absent.
inline constexpr char16_t kSupportAddressKey[] = u"AppSupportMailAddress";
inline constexpr char16_t kDefaultSupportAddress[] = u"support@quillmar.example";
QString supportMailAddress();

// The system section of the report, as found when it is composed: the user's language code and the program
// font.
struct ReportEnvironment {
    QString osText;
    QString languageCode;
    QString fontName;
    int fontPoints = 0;
    QDateTime now;
};
ReportEnvironment currentReportEnvironment();

// Subject and body of the report. `receiveStack` holds the received frames, oldest first; empty entries are
// no frames and are skipped. The newest 20 frames are listed.
QString errorReportSubject();
QString errorReportBody(const QString& title, const QString& errorText, const QString& source,
                        const QList<QByteArray>& receiveStack, const ReportEnvironment& environment);

// A mailto link with percent-encoded subject and body, safe to open: no character of the values can end a
// value or add a header. "@", "-", ".", blanks and line breaks travel as %40, %2d, %2e, %20 and %0D%0A.
QString mailtoLink(const QString& address, const QString& subject, const QString& body);

// Escapes "@", "-", line breaks, blanks and "." throughout the link and opens it; only mailto links are opened.
// False when the link could not be handed on.
bool OpenUrlEscaped(QWidget* owner, const QString& link);

// Opens a mail to the support address. When no mail program takes it, an information box titled `title` says
// so and names the address, so that the user can write by hand; then false.
bool MailToSupport(QWidget* owner, const QString& subject, const QString& body, const QString& title);

// Makes SendErrorReport the error box's answer to Yes (the ErrorReportSender of ShellHooks.h); start-up
// runs it once.
void InstallErrorReport();

// Composes the report for the error box and opens it as a mail to the support address, owned by `owner` or
// else the main window; false when no mail program took it (a box has said so).
bool SendErrorReport(const QString& title, const QString& errorText, const QString& source,
                     const QList<QByteArray>& receiveStack, QWidget* owner = nullptr);

}  // namespace qm
