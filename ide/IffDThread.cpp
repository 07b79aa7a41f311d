#include "ide/IffDThread.h"

#include <QMetaObject>

namespace vexmar {

TIffDThread::TIffDThread(TDecodeProc decode, std::string fileName, int maxDecodeSize, TSpecialDecoders decoders,
                         QObject* receiver, TDone done)
    : decode_(std::move(decode)),
      fileName_(std::move(fileName)),
      maxDecodeSize_(maxDecodeSize),
      decoders_(std::move(decoders)),
      receiver_(receiver),
      done_(std::move(done)) {}

void TIffDThread::run() {
    std::string text, error;
    try {
        text = decode_(fileName_, maxDecodeSize_, decoders_);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The receiver's owner waits for this thread before it goes, so it is
    // alive here; a queued call to it is dropped if it goes before delivery.
    if (!receiver_) return;
    QMetaObject::invokeMethod(
        receiver_.data(),
        [done = done_, file = fileName_, text = std::move(text), error = std::move(error)] { done(file, text, error); },
        Qt::QueuedConnection);
}

}  // namespace vexmar
