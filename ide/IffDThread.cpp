#include "ide/IffDThread.h"

#include <QMetaObject>

namespace vexmar {

TIffDThread::TIffDThread(TDecodeProc decode, std::string fileName, int maxDecodeSize, TSpecialDecoders decoders,
                         bool exact, QObject* receiver, TDone done)
    : decode_(std::move(decode)),
      fileName_(std::move(fileName)),
      maxDecodeSize_(maxDecodeSize),
      decoders_(std::move(decoders)),
      exact_(exact),
      receiver_(receiver),
      done_(std::move(done)) {}

void TIffDThread::run() {
    TCheckedDecode decoded;
    std::string error;
    try {
        decoded = decode_(fileName_, maxDecodeSize_, decoders_, exact_);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The receiver's owner waits for this thread before it goes, so it is
    // alive here; a queued call to it is dropped if it goes before delivery.
    if (!receiver_) return;
    QMetaObject::invokeMethod(
        receiver_.data(),
        [done = done_, file = fileName_, decoded = std::move(decoded), error = std::move(error)] {
            done(file, decoded, error);
        },
        Qt::QueuedConnection);
}

}  // namespace vexmar
