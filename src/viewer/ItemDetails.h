#pragma once
// The item-details window: one record of a viewer grid as a vertical list, one line per grid column with its
// heading and value, source and destination completed with the devices' long names, the record number in the
// caption. One window serves every grid; showing another row refills it in place.
#include "frame/core/Language.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace qm {

class FlexGrid;

class ItemDetails : public OneInstanceWindow<ItemDetails, QDialog>, public LanguageAware {
public:
    static constexpr const char* kWindowName = "ItemDetails";
    static constexpr bool kKeepsBounds = false;

    // The one window, loaded for `grid` on first use and loaded anew when another grid asks; loaded() is null
    // while none is loaded.
    static ItemDetails* instance(FlexGrid* grid);

    QList<QLineEdit*> txt_Label;
    QList<QLineEdit*> txt_Data;
    QPushButton* Cmd_OK = nullptr;

    // Shows the grid's current row, without blocking, and puts the focus on OK.
    void loadDataFromCurrentRow();
    void loadCaption(const QString& languageCode);
    void loadLngResource(const QString& languageCode) override;
    void setFormSize();
    void Form_Resize() override;
    void Cmd_OK_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class OneInstanceWindow<ItemDetails, QDialog>;
    // Builds one line per data column of `grid` (Form_Load).
    ItemDetails(QWidget* owner, FlexGrid* grid);

    QPointer<FlexGrid> grid_;
};

// The long name, from the standard device table whatever the dialect, of the device at `byteIndex` (0 the
// source, 2 the destination) of the frame in a grid row's raw text (column 2); empty when the text holds no
// frame of that length.
QString frameDeviceLongName(const QString& rawFrameText, int byteIndex);

}  // namespace qm
