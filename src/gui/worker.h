#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QThread>

#include "pipeline/pass_capture.h"
#include "pipeline/runner.h"

namespace raze::gui {

// Runs one spotting job on its own thread. One object per run, made without a
// parent: the window releases it once its thread has ended.
class Worker : public QThread {
    Q_OBJECT

public:
    explicit Worker(pipeline::SpotConfig config);

    // Asks the running pipeline to stop at its next cancel poll. Called on the
    // interface thread while run() reads the flag on the worker thread.
    void cancel();

    // The request, fixed at construction.
    const pipeline::SpotConfig& config() const { return _config; }
    // What the run's pass kept for the review of its edits; complete once
    // completed() has been emitted, and not touched by the worker after it.
    std::shared_ptr<const pipeline::PassCapture> capture() const { return _capture; }

signals:
    void progress(const QString& label, int percent);
    void completed(const raze::pipeline::SpotResults& results);
    // The fixed text "__CANCELLED__" for a cancelled run, otherwise the error's message.
    void failed(const QString& message);

protected:
    void run() override;

private:
    const pipeline::SpotConfig _config;
    const std::shared_ptr<pipeline::PassCapture> _capture =
        std::make_shared<pipeline::PassCapture>();
    std::atomic<bool> _cancel{false};
};

// The text of failed() for a cancelled run.
inline constexpr const char* CANCELLED_MESSAGE = "__CANCELLED__";

// Runs a worker's job and returns the text its failed() carries for what the
// job threw: CANCELLED_MESSAGE for a cancellation, otherwise the error's
// message (empty for an error without one); nothing when the job succeeded.
// Nothing escapes: an exception leaving a thread's body ends the process,
// and the window would never learn the outcome.
std::optional<QString> failure_of(const std::function<void()>& job);

}  // namespace raze::gui

// completed() crosses threads through a queued connection, which copies its
// argument: the type has to be known to the meta-type system.
Q_DECLARE_METATYPE(raze::pipeline::SpotResults)
