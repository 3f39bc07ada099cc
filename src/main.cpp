#include "mainwindow/MainWindow.h"

#include "frame/ProgramState.h"
#include "frame/Settings.h"

#include "Version.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmar"));
    qm::app::AppVersionText =
        QStringLiteral(QUILLMAR_VERSION_STRING) + (qm::app::BetaBuild ? QStringLiteral(".Beta") : QString());
    qm::app::CurrentLanguage = qm::GetSetting(QStringLiteral("AppLanguage"), QStringLiteral("EN")).toUpper();
    qm::QuillmarMainForm form;
    form.MDIForm_Load();
    return QApplication::exec();
}
