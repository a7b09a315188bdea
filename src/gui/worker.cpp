/*
 * Runs the pipeline on the worker's own thread and reports its outcome as a signal: completed()
 * with the results, or failed() with the text that failure_of made of an exception.
 */
#include "gui/worker.h"

#include <exception>
#include <utility>

namespace raze::gui {

Worker::Worker(pipeline::SpotConfig config) : QThread(nullptr), _config(std::move(config))
{
    qRegisterMetaType<pipeline::SpotResults>();
}

void Worker::cancel()
{
    // The flag is not reset, so a cancelled worker cannot be used for a second run.
    _cancel.store(true);
}

void Worker::run()
{
    const auto failure = failure_of([this] {
        auto results = pipeline::run_pipeline(
            _config,
            [this](const std::string& label, int percent) {
                emit progress(QString::fromStdString(label), percent);
            },
            [this] { return _cancel.load(); }, _capture.get());
        emit completed(results);
    });
    if (failure) emit failed(*failure);
}

std::optional<QString> failure_of(const std::function<void()>& job)
{
    try {
        job();
        return std::nullopt;
    } catch (const CancelledError&) {
        return QString::fromLatin1(CANCELLED_MESSAGE);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        // An empty text is still a value, unlike nullopt, so run() emits failed() for it.
        return QString();
    }
}

}  // namespace raze::gui
