#pragma once
// The language switch over the loaded windows (WindowRegistry.h).
#include <QString>

namespace qm {

// What a window with texts of its own offers the language switch. Windows implement it beside QWidget and
// register themselves (WindowRegistry.h).
class LanguageAware {
public:
    virtual ~LanguageAware() = default;
    // Loads every caption and tool-tip of the window in that language.
    virtual void loadLngResource(const QString& languageCode) = 0;
    // Lays the window out again after its texts changed.
    virtual void Form_Resize() {}
    // True when the user can resize the window; by default read from the window's size limits.
    virtual bool isSizable() const;
};

// Switches every loaded window to the texts of that language: loadLngResource on each, then Form_Resize on the
// visible sizable ones and on the Options dialog. An error of loadLngResource stops the walk and is passed on;
// errors of Form_Resize are ignored. CurrentLanguage is left as it is.
void ReloadLanguageAllForms(const QString& languageCode);

}  // namespace qm
