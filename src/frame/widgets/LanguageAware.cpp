/*
 * Walks a snapshot of the loaded windows, has each language-aware one load its texts and then lays
 * out those whose size may need to follow. Reloading can run code that closes windows, so the walk
 * holds guarded pointers and tests them again after each step that could destroy one.
 */
#include "frame/widgets/LanguageAware.h"
#include "frame/core/QmError.h"
#include "frame/widgets/WindowRegistry.h"

#include <QPointer>
#include <QWidget>

namespace qm {

namespace {
const QString kOptionsWindowName = QStringLiteral("Options");
}  // namespace

// Casts across to the QWidget side of the same object; the result is null when the implementing
// class is not a widget.
bool LanguageAware::isSizable() const { return HasSizableBorder(dynamic_cast<const QWidget*>(this)); }

void ReloadLanguageAllForms(const QString& languageCode) {
    chain(u"ReloadLanguageAllForms", [&] {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : LoadedWindows()) windows.append(w);
        for (const QPointer<QWidget>& window : windows) {
            if (!window) continue;  // closed by an earlier window's reload
            auto* texts = dynamic_cast<LanguageAware*>(window.data());
            if (!texts) continue;
            texts->loadLngResource(languageCode);
            // Tested again because loadLngResource may have closed this very window, which would
            // leave `texts` dangling too.
            if (!window || !window->isVisible()) continue;
            const bool isOptions = LoadedWindowName(window).compare(kOptionsWindowName, Qt::CaseInsensitive) == 0;
            if (!texts->isSizable() && !isOptions) continue;
            try {
                texts->Form_Resize();
            } catch (const std::exception&) {
                // A layout that fails keeps its old form; the texts are loaded.
            }
        }
    });
}

}  // namespace qm
