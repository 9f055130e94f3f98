// A program file started as the operator or a shell script starts it: on a data folder of its own, in a
// session of its own (configuration and runtime folders, the C locale, Qt offscreen), with its main log
// read back. For test programs that link Qt and start VornaStudioRemote or VornaSpotRemote.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace vorna::test {

class ProgramProcessFixture : public ::testing::Test {
protected:
    // program: the file name in the build's bin folder ("VornaStudioRemote").
    explicit ProgramProcessFixture(std::string program) : program_(std::move(program)) {}

    void SetUp() override {
        folder_ = std::make_unique<TempFolder>(program_);
        app_ = folder_->path() + "app/";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString(folder_->path() + "config"));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_->path() + "runtime"));
        env_.insert("LANG", "C");
        env_.remove("LC_ALL");
        std::filesystem::create_directories(folder_->path() + "runtime");
        std::filesystem::permissions(folder_->path() + "runtime", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        for (auto& p : running_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcess* start(const QStringList& extra = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QString::fromStdString(std::string(VORNA_BIN_DIR) + "/" + program_),
                 QStringList{"--app-dir", QString::fromStdString(app_)} + extra);
        EXPECT_TRUE(p->waitForStarted(10000));
        running_.push_back(std::move(p));
        return running_.back().get();
    }

    int run_to_end(const QStringList& extra, int timeout_ms = 30000) {
        QProcess* p = start(extra);
        EXPECT_TRUE(p->waitForFinished(timeout_ms)) << "the program did not end";
        return p->exitCode();
    }

    // Today's main log of the data folder.
    std::string log() const {
        std::string all;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(app_ + "Debug", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().filename().string().rfind(program_ + "_", 0) == 0) all += read_text(it->path());
        }
        return all;
    }

    bool wait_for_log(const std::string& text, int timeout_ms = 30000) {
        for (int waited = 0; waited < timeout_ms; waited += 50) {
            if (log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string program_;
    std::unique_ptr<TempFolder> folder_;
    std::string app_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

}  // namespace vorna::test
