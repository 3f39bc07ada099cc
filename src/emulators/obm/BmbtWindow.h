#pragma once
// The on-board monitor emulator: plays the monitor (0xF0) on the I/K-bus. The user works its bezel keys, knob and
// volume buttons with the mouse; the window sends the monitor's frames, answers status requests, and shows on an
// emulated 400 x 234 LCD the main menu, the clock, the navigation position and a settings screen in the words of
// an emulator language file. The LCD's pieces are children of the LCD, placed from its own top-left corner.
// It opens listening ("Listen Only"): it follows the bus and sends nothing until the user unticks the box.
#include "bus/FrameSource.h"
#include "emulators/obm/BezelLayout.h"
#include "emulators/obm/LcdGeometry.h"
#include "frame/widgets/LanguageAware.h"
#include "frame/widgets/OneInstanceWindow.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qm {

class BusRequester;
class ClassicTimer;
class EmuButton;
class LineWidget;
class ShapeWidget;

namespace obm {
struct MonitorFrame;
}

// A text on the LCD: plain text, clickable, keeping its text as given (CR LF included).
class LcdText : public QLabel {
    Q_OBJECT
public:
    explicit LcdText(QWidget* parent);
    void setBoxText(const QString& text);
    QString boxText() const { return text_; }
    void setColours(const QColor& back, const QColor& fore);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString text_;
};

class BmbtWindow : public OneInstanceWindow<BmbtWindow, QWidget>, public LanguageAware {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "BMBT";
    static constexpr bool kKeepsBounds = true;
    static constexpr int kModelCount = 5;

    // The bezel table of each model in the list; a test may point a model at a table file of its own.
    static QString bezelTablePath(int model);
    static void setBezelTablePath(int model, const QString& path);

    // ---- Controls ----
    QLabel* Label1 = nullptr;
    QComboBox* Cbo_Type = nullptr;
    QCheckBox* Chk_ListenOnly = nullptr;
    ShapeWidget* BMBTframe = nullptr;
    ShapeWidget* LCD_Bkgnd = nullptr;
    std::array<EmuButton*, obm::kButtonCount> Cmd_Button{};
    std::array<EmuButton*, 2> Cmd_Vol{};
    std::array<EmuButton*, 2> Cmd_BM{};
    QPushButton* MenuButton = nullptr;
    ShapeWidget* VolControl = nullptr;
    ShapeWidget* BMBT_Knob = nullptr;
    ShapeWidget* OnLED = nullptr;
    std::array<ShapeWidget*, 3> Shp_LED{};
    LineWidget* Line1 = nullptr;
    QLabel* Label2 = nullptr;
    QList<ShapeWidget*> Rect;  // element 0 exists from the start
    std::array<LcdText*, 9> StatusField{};
    std::array<LcdText*, 9> Field{};
    QList<ShapeWidget*> MenuBar;  // 0..19 once a menu was built
    QList<LcdText*> MenuLabel;    // element 0 always present
    QComboBox* Cbo_EmulatorLng = nullptr;
    std::array<ClassicTimer*, 4> Tmr{};  // 0 status poll, 1 long press, 2 clock, 3 LED flash

    // ---- State ----
    qint16 DisplayMode = obm::ModeOff;
    qint16 MenuStyle = 0;
    bool LcdOn = false;
    bool MenuBarsDrawn = false;
    bool MonitorOn = false;
    qint16 SelectedMenuItem = 0;
    QStringList IkeTextFields;
    QStringList NavPositionLines;
    quint8 LedState = 0;
    QStringList RadioMenuTexts;
    QStringList MainMenuTexts;
    QColor LcdBackColour;
    bool BMBTListenOnly = true;  // "Listen Only": the monitor sends nothing, not even answers
    // The dispatch hands frames to the window only while this is set: from the end of the load to the unload.
    bool BMBTFormOpen() const { return formOpen_; }

    // ---- Received frames (I/K form). A frame that cannot be read is ignored, never raised into the dispatch.
    void parseGTmessages(const QByteArray& IbusMsg);
    void parseANZV_0x24_messages(const QByteArray& IbusMsg);
    void parseANZV_0x2B_messages(const QByteArray& IbusMsg);
    void parseNAVETELmessages(const QByteArray& IbusMsg);
    void parseBMBTmessages(const QByteArray& IbusMsg);
    void DisplayRadioText(const QByteArray& IbusMsg);
    void DisplayMenuText(const QByteArray& IbusMsg);
    void LoadTextOntoMenuButton(int ButtonNumber, const QString& ButtonText);
    // One step of the indicator LEDs' flashing (Tmr(3), 500 ms).
    void ledFlashStep();

    // ---- Messages sent ----
    void BMBTDevice_Status_Request(quint8 DeviceToInterrogate);
    void BMBTDeviceStatusReady(quint8 Requester, bool AfterReset);
    void BMBTTape_Status_NoTape(quint8 Requester);
    void Monitor_on();
    void Monitor_off();

    // ---- Bezel and model choice ----
    void Cbo_Type_Click();
    void ClearAllFormControls();
    void UnloadRect();
    void SetBMBTsize(int GapLeft, int GapRight, int GapTop, int GapBottom);
    void SetWindowSizeToFitBMBTframe();
    void Set_Button_text();
    void SetSpecialButtonCaptions();
    void AlignButtonText(QPushButton* cmdButton, int Alignment);
    // Lays out a bezel table from the cleared state.
    void applyBezel(const obm::BezelTable& table);
    // The window's inner area as the bezel sized it.
    QSize innerSize() const { return size(); }

    // ---- Key, knob and menu handlers ----
    void Cmd_Button_MouseDown(int Index, Qt::MouseButton button);
    void Cmd_Button_MouseUp(int Index, Qt::MouseButton button);
    void Cmd_Button_Click(int Index);
    void Cmd_BM_Click(int Index);
    void Cmd_Vol_Click(int Index);
    void Field_Click(int Index);
    void MenuLabel_Click(int Index);
    void Cbo_EmulatorLng_Click();
    void Chk_ListenOnly_Click();
    void Tmr_Timer(int Index);
    void DisplayPCDateTime();
    void SetOnLED(bool LED_On_State);

    // ---- LCD screens ----
    void UpdateScreen(int MODE);
    void Build_LCD_Mk3Mk4_MainMenuDisplay();
    void Build_LCD_Mk4_RadioDisplay();
    void DrawStatusLineBackground(int StatusBar, int mode);
    void BuildBottomStatusLine();
    void ClearLCD();
    void ClearStatusLine();
    void SwitchOffLCD();
    void SwitchOnLCD();
    void setColours();
    void LoadMenu(const QStringList& MenuText);
    void Load_MenuBars();
    void Draw_MenuHorizontalBars();
    void Draw_MenuVerticalBars(int Rows);
    void Load_MenuLabels(const QStringList& MenuLabelCaptions);
    void Draw_MenuLabels(const QStringList& MenuText);
    void PositionMenuCursor(int Index);

    // ---- Information screens ----
    void ShowNotImplementedMessage(const QString& MenuCaption);
    void ShowSettingsScreen(const QString& MenuCaption);
    void ShowSWversion();
    void UpdateSettingsScreen();
    void ShowNavPosition(const QString& MenuCaption);
    void NavUpdateScreen();

    void loadLngResource(const QString& languageCode) override;
    void Form_Resize() override {}

    // The LCD's rectangle in its own coordinates (0, 0, width, height).
    QRectF lcdRect() const;
    // The LCD's texts by their size: titles, status lines and menu items; the fields; the radio text.
    enum class LcdTextSize { Line, Field, Radio };
    // Gives an LCD text the size in points that the chosen model shows it at, and its weight.
    void setTextFont(QWidget* w, LcdTextSize size, bool bold) const;

private:
    friend class OneInstanceWindow<BmbtWindow, QWidget>;
    BmbtWindow(QWidget* owner, BusRequester& link);

    void unloading() override;
    void createControls();
    void Form_Load();
    // Every frame leaves here; none while "Listen Only" is ticked.
    void send(const obm::MonitorFrame& frame);
    // The status ready after reset to all and the status request to the radio: at open, or when the user unticks
    // "Listen Only".
    void announce();
    void SetMonitorPower(bool on);
    void runBuilder(int model);
    void listenToTheBus();
    // Runs a received frame's handler; what it cannot read is logged (while DebugMode) and passed over.
    void takeFrame(const QByteArray& frame, void (BmbtWindow::*handler)(const QByteArray&));
    void ignoreFrame(const QByteArray& frame);
    QString navWord(int number) const;
    LcdText* newLcdText();
    void fillLanguageList();
    // Runs a handler's body; an error ends in the common error box.
    template <class Body>
    void handler(QStringView name, Body&& body) {
        handle(name, std::forward<Body>(body));
    }

    BusRequester& link_;
    bool formOpen_ = false;
    std::vector<FrameRegistration> registrations_;
    obm::lcd::StatusLineHeights statusHeights_;
    // Presses sent by mouse button, each waiting for that button's release: button -> key code.
    std::map<Qt::MouseButton, int> heldKeys_;
    // The language-combo is being filled or selected in code: a selection made there saves nothing.
    bool fillingLanguages_ = false;
};

}  // namespace qm
