#pragma once

#include <QTimer>

#include "core/Sequencer.h"

namespace zpt {

// The sequencer's timer on the UI thread: one precise single-shot QTimer. The
// event loop runs between the steps, so the window paints and takes typing.
class QtSequencer final : public Sequencer {
public:
    QtSequencer();

protected:
    void startTimer(std::chrono::milliseconds duration) override;
    void stopTimer() override;

private:
    QTimer timer_;
};

} // namespace zpt
