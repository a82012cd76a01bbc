#pragma once
#include "app/links.h"
#include "shell/dialog_ui.h"

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>

class MovieBox;
class PictureBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TransPicBox;
struct Platform;

// The start-up window: intro, menu of the three wizards, help and web links.
// It stays loaded for the whole run; closing it ends the program.
class frmSplash1 : public QWidget, public MainWindowLink {
    Q_OBJECT
public:
    // Builds the window and runs its Initialize handler.
    explicit frmSplash1(Platform& platform, QWidget* parent = nullptr);
    ~frmSplash1() override;

    // The Load handler. False when the program must end (its message was shown);
    // the window is then never to be shown.
    bool Load();

    // The screen's size in pixels, as the resolution advice sees it.
    void setScreenSize(std::function<QSize()> source) { screenSize_ = std::move(source); }
    // What ending the program does (by default: leave the event loop).
    void setProgramEnd(std::function<void()> end) { endProgram_ = std::move(end); }

    void Show() override;
    void SHelp1() override;
    void SHelp2() override;
    void SHelp3() override;
    void SHelp4() override;
    void klaun() override;

    void EndIntro();
    // A menu entry's click: opener 2 (Download), 3 (Upload) or 4 (Configure).
    void OpenWizard(int opener);

    const AppContext& context() const { return ctx_; }
    WaitWindow& waitWindow() { return wait_; }

    // The menu animations' phases under their design names (1 or 2): the down arrow's
    // bounce (Timer5), the up arrow's (Timer4), the drive icon's blink (Timer3).
    int16_t t1Phase = 0;
    int16_t t2Phase = 0;
    int16_t t3Phase = 0;

    static constexpr const char* kReaderDownload = "https://get.adobe.com/reader/";

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Initialize();
    void buildControls();
    void connectMenuHover();
    QRect twips(int left, int top, int width, int height) const;
    int twipsY(int top) const;
    QPixmap scaled(const QPixmap& p) const;
    void openHelp(const char* literal);
    bool failurePath();
    // Draws at most `most` of the menu's pictures still missing; true once all are drawn.
    bool drawMenuPictures(int most);
    void drawMenuPicturesLater();
    void stopAllTimers();

    void Timer1_Timer();  // ends the intro
    void Timer2_Timer();  // the movie's first frame is there: the music starts
    void Timer3_Timer();  // the drive icon blinks under a hovered Configure entry
    void Timer4_Timer();  // the up arrow bounces under a hovered Upload entry
    void Timer5_Timer();  // the down arrow bounces under a hovered Download entry
    void Timer6_Timer();  // watches for the music's end, which ends the intro
    void Timer7_Timer();  // a moment after the music starts: the watch begins

    Platform& platform_;
    AppContext ctx_;
    WaitWindow wait_;
    qreal scale_ = 1.0;
    int menuPicturesDrawn_ = 0;
    bool menuPicturesQueued_ = false;
    std::function<QSize()> screenSize_;
    std::function<void()> endProgram_;

    MovieBox* introMovie_ = nullptr;  // sh
    QFrame* introCover_ = nullptr;  // Frame1
    QPushButton* checkVersionButton_ = nullptr;  // Command1
    QToolButton* helpButton_ = nullptr;  // imhelp
    TransPicBox* downloadEntry_ = nullptr;  // TransPicBox1
    TransPicBox* uploadEntry_ = nullptr;  // TransPicBox2
    TransPicBox* configureEntry_ = nullptr;  // TransPicBox3
    TransPicBox* configureIcon_ = nullptr;  // t3
    PictureBox* drivePicture_ = nullptr;  // im31
    PictureBox* driveToolsPicture_ = nullptr;  // im32
    PictureBox* uploadArrow_ = nullptr;  // t2
    PictureBox* downloadArrow_ = nullptr;  // t1
    PictureBox* makerLogo_ = nullptr;  // Image2
    QLabel* copyrightLabel_ = nullptr;  // Label1
    PictureBox* banner_ = nullptr;  // imgLogo
    QWidget* musicPlayerPlace_ = nullptr;  // mm
    PictureBox* skipArea_ = nullptr;  // Label3
    PictureBox* skipLink_ = nullptr;  // Label2
    QTimer* introEndTimer_ = nullptr;  // Timer1
    QTimer* firstFrameTimer_ = nullptr;  // Timer2
    QTimer* configureHoverTimer_ = nullptr;  // Timer3
    QTimer* uploadHoverTimer_ = nullptr;  // Timer4
    QTimer* downloadHoverTimer_ = nullptr;  // Timer5
    QTimer* musicPollTimer_ = nullptr;  // Timer6
    QTimer* musicPollDelayTimer_ = nullptr;  // Timer7
};
