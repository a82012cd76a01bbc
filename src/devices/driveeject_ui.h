#pragma once
#include "app/links.h"

#include <QObject>
#include <QPointer>
#include <memory>

class InputHold;
class QWidget;

// Safe removal of a drive from a page: waits for every copy still being committed,
// then unmounts the drive and powers it off on a worker, with the busy pointer shown
// and input held off while the window goes on painting, and says how it went.
class DriveEjector : public QObject {
    Q_OBJECT
public:
    DriveEjector(const AppContext& context, QWidget* owner);
    ~DriveEjector() override;

    // root: "F:\". Returns at once; finished() follows once the message was shown.
    void eject(const QString& root);
    bool running() const { return running_; }

signals:
    void finished(bool ejected);

private:
    void unmount(const QString& root);

    AppContext ctx_;
    QPointer<QWidget> owner_;
    std::unique_ptr<InputHold> hold_;
    bool running_ = false;
};
