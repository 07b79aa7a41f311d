// Decodes one binary IFF file on a thread of its own, so that the IDE stays
// usable, and hands the finished text (or the error) back to the thread of
// the windows through one queued call.
#pragma once

#include <QPointer>
#include <QThread>

#include <functional>
#include <string>

#include "ide/Services.h"

namespace vexmar {

class TIffDThread : public QThread {
    Q_OBJECT

public:
    // Called on the thread of `receiver`, only while it exists.
    using TDone =
        std::function<void(const std::string& fileName, const TCheckedDecode& decoded, const std::string& error)>;

    TIffDThread(TDecodeProc decode, std::string fileName, int maxDecodeSize, TSpecialDecoders decoders, bool exact,
                QObject* receiver, TDone done);

protected:
    void run() override;

private:
    TDecodeProc decode_;
    std::string fileName_;
    int maxDecodeSize_;
    TSpecialDecoders decoders_;
    bool exact_;
    QPointer<QObject> receiver_;
    TDone done_;
};

}  // namespace vexmar
