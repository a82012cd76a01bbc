#pragma once
#include "app/links.h"
#include "platform/letterpath.h"
#include "transfer/copyplan.h"

#include <QFrame>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

// The upload wizard's destination page (objectName "Frame2"): the folder on the
// computer that uploads go to, remembered in Path.ini across runs.
class DestinationPage : public QFrame {
    Q_OBJECT
public:
    struct Config {
        std::function<void()> back;
        // Next accepted the folder: destinationPath ends with a backslash, Path.ini holds it.
        std::function<void(const CopyDestination&)> next;
        std::function<void()> exit;
    };

    DestinationPage(const AppContext& context, Config config, QWidget* window);

    // Entry from the Get Drive page: the remembered folder replaces any unconfirmed Change.
    void enter();
    // Command5: choose another folder.
    void change();
    // Command7: prove the folder, remember it and go on.
    void next();

    QString destinationPath() const { return destinationPath_; }
    // The drive Next accepted: its letter ("C"), and its root.
    QString destinationDrive() const
    {
        return destinationRoot_.isValid() ? QString(destinationRoot_.letter()) : QString();
    }
    LetterPath destinationRoot() const { return destinationRoot_; }
    QString destinationText() const;
    QString title() const;

private:
    void refuse(const QString& text);

    AppContext ctx_;
    Config config_;
    QWidget* window_;
    QString destinationPath_;
    LetterPath destinationRoot_;

    QGroupBox* box_ = nullptr;
    QLabel* headingLabel_ = nullptr;  // Label5
    QString destinationLine_ = QStringLiteral("Destination: None Set");  // what Label6 shows
    QLabel* destinationLabel_ = nullptr;  // Label6
    QPushButton* changeButton_ = nullptr;  // Command5
    QPushButton* backButton_ = nullptr;  // Command9
    QPushButton* nextButton_ = nullptr;  // Command7
    QPushButton* exitButton_ = nullptr;  // Command8
};
