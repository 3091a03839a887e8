#include "Platform/AtspiThread.hpp"

#include <atspi/atspi.h>

namespace tolvex::platform {

namespace {

gboolean runOnce(gpointer data) {
    (*static_cast<AtspiThread::Job*>(data))();
    return G_SOURCE_REMOVE;
}

void deleteJob(gpointer data) { delete static_cast<AtspiThread::Job*>(data); }

void attach(GSource* source, void* context, AtspiThread::Job job) {
    g_source_set_callback(source, runOnce, new AtspiThread::Job(std::move(job)), deleteJob);
    g_source_attach(source, static_cast<GMainContext*>(context));
    g_source_unref(source);
}

}  // namespace

AtspiThread::AtspiThread(Job setUp) : context_(g_main_context_new()) {
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, setUp = std::move(setUp), &started]() mutable { run(std::move(setUp), started); });
    ready.wait();
}

AtspiThread::~AtspiThread() {
    g_main_loop_quit(static_cast<GMainLoop*>(loop_));
    thread_.join();
    g_main_loop_unref(static_cast<GMainLoop*>(loop_));
    g_main_context_unref(static_cast<GMainContext*>(context_));
}

void AtspiThread::run(Job setUp, std::promise<void>& started) {
    // The context is this thread's default for its whole life, so that libatspi, told in `setUp`, attaches its bus
    // connections to it.
    auto* context = static_cast<GMainContext*>(context_);
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    setUp();
    started.set_value();
    g_main_loop_run(static_cast<GMainLoop*>(loop_));
    g_main_context_pop_thread_default(context);
}

void AtspiThread::post(Job job) { attach(g_idle_source_new(), context_, std::move(job)); }

void AtspiThread::postAfter(std::chrono::milliseconds delay, Job job) {
    attach(g_timeout_source_new(static_cast<guint>(delay.count())), context_, std::move(job));
}

}  // namespace tolvex::platform
