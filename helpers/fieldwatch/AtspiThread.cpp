#include "AtspiThread.hpp"

#include <atspi/atspi.h>

namespace tolvex::fieldwatch {

namespace {

gboolean runOnce(gpointer data) {
    (*static_cast<AtspiThread::Job*>(data))();
    return G_SOURCE_REMOVE;
}

void deleteJob(gpointer data) { delete static_cast<AtspiThread::Job*>(data); }

void attach(GSource* source, AtspiThread::Job job) {
    g_source_set_callback(source, runOnce, new AtspiThread::Job(std::move(job)), deleteJob);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

}  // namespace

AtspiThread::AtspiThread(Job setUp) {
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, setUp = std::move(setUp), &started]() mutable { run(std::move(setUp), started); });
    ready.wait();
}

AtspiThread::~AtspiThread() {
    g_main_loop_quit(static_cast<GMainLoop*>(loop_));
    thread_.join();
    g_main_loop_unref(static_cast<GMainLoop*>(loop_));
}

void AtspiThread::run(Job setUp, std::promise<void>& started) {
    // The default context belongs to this thread alone: libatspi attaches its bus connections to it.
    loop_ = g_main_loop_new(nullptr, FALSE);
    setUp();
    started.set_value();
    g_main_loop_run(static_cast<GMainLoop*>(loop_));
}

void AtspiThread::post(Job job) { attach(g_idle_source_new(), std::move(job)); }

void AtspiThread::postAfter(std::chrono::milliseconds delay, Job job) {
    attach(g_timeout_source_new(static_cast<guint>(delay.count())), std::move(job));
}

}  // namespace tolvex::fieldwatch
