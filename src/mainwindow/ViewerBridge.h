#pragma once
// What the viewer windows ask of the main window: menu items, toolbar buttons, pop-ups, keys and the view style.
#include "viewer/ViewerServices.h"

namespace qm {

class QuillmarMainForm;

class ViewerBridge final : public ViewerHost {
public:
    explicit ViewerBridge(QuillmarMainForm& form) : form_(form) {}

    int ViewerStyle() const override;
    void setViewerStyle(int style) override;

    bool isMenuChecked(const QString& name, int index) const override;
    void setMenuEnabled(const QString& name, int index, bool enabled) override;
    void setMenuChecked(const QString& name, int index, bool checked) override;
    void setMenuVisible(const QString& name, int index, bool visible) override;
    QString menuCaption(const QString& name, int index) const override;
    void showPopupMenu(const QString& name, QWidget* owner, QPoint at) override;

    void setButtonEnabled(const QString& key, bool enabled) override;
    void setButtonPressed(const QString& key, bool pressed) override;

    void KeyDown(int keyCode, int shift) override;
    void EnableEditingControls() override;
    void showAutoFilterState(bool state) override;
    void EnableAutoFilter(bool enabled) override;
    void MSFlexGridFilterAllClear(FlexGrid* grid) override;
    QIcon imageListPicture(const QString& key) const override;
    void ShowItemDetails(FlexGrid* grid, int row) override;
    void EnableCtrlNavigationControls(QWidget* control, bool isUnloading) override;
    void EnableParentNavigationControls(bool childIsActive, FileViewer* form) override;
    void showStatusNote(const QString& text) override;
    FrameSource* liveFrames() override;

    QString ScriptFileName() const override;
    QString buildScriptListing() override;
    void buildScriptListingRich(QPlainTextEdit* box) override;

private:
    QuillmarMainForm& form_;
};

// The pop-up's Details: the item details of the active viewer's grid when the grid has the focus there.
void mnuPDetails_Click(QuillmarMainForm& form);

// Installs the real live-data opener (LiveDataOpener of Services.h): File > New Live Data Session opens the
// live-data viewer as an MDI child of the main window.
void installViewerServices();

}  // namespace qm
