// A second process for the upload tests: `upload_probe QUEUE_DIR URL N` queues N reports for
// the collector at URL, asks for a send at once, prints "queued" and waits to be killed.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/desktop/analytics_uploader.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    desktop::UploadConfig config;
    config.queueDir = argv[1];
    config.url = argv[2];
    config.apiKey = "probe-key";
    config.flushDelaySeconds = 30;
    std::string error;
    auto uploader = desktop::AnalyticsUploader::Start(config, &error);
    if (!uploader) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    int n = std::stoi(argv[3]);
    for (int i = 0; i < n; ++i)
        uploader->Enqueue(os::Stamp({"custom", "E" + std::to_string(i), {}, 0.5 * i}, "probe"));
    uploader->Flush();
    std::printf("queued\n");
    std::fflush(stdout);
    for (;;) pause();
}
