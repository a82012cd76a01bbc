#pragma once
#include "platform/instanceguard.h"

#include <QString>

// A named mutex of the session: it goes with the process that holds it, crashed or not.
class MutexInstanceGuard : public InstanceGuard {
public:
    explicit MutexInstanceGuard(QString name = QStringLiteral("Local\\Korvane 2.1"));
    ~MutexInstanceGuard() override;
    bool previousInstance() override;

private:
    QString name_;
    void* mutex_ = nullptr;
    bool asked_ = false, another_ = false;
};
