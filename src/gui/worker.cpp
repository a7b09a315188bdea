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
    _cancel.store(true);
}

void Worker::run()
{
    // Nothing may escape run(): an exception leaving a thread's body ends the
    // process, and the window would never learn the outcome.
    try {
        auto results = pipeline::run_pipeline(
            _config,
            [this](const std::string& label, int percent) {
                emit progress(QString::fromStdString(label), percent);
            },
            [this] { return _cancel.load(); }, _capture.get());
        emit completed(results);
    } catch (const CancelledError&) {
        emit failed(QString::fromLatin1(CANCELLED_MESSAGE));
    } catch (const std::exception& error) {
        emit failed(QString::fromStdString(error.what()));
    } catch (...) {
        // Not one of ours and without a message; the window must still learn
        // that the run has ended.
        emit failed(QString());
    }
}

}  // namespace raze::gui
