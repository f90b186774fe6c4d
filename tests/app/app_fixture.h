// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A main window on a temporary folder with its own settings file, driven through a scripted
// prompter.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/label_button.h"
#include "app/main_window.h"
#include "crypto/cipher_manager.h"
#include "scripted_prompter.h"

namespace lumvault::testing {

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<Tfi> MakeWindow();
    QString PathOf(const QString& name) const;
    std::string SettingsPath() const {
        return PathOf(QStringLiteral("lumvault.seed")).toStdString();
    }
    void PutSetting(const std::string& key, const std::string& value) const;
    // The settings file's lines as they stand on disk.
    QStringList SettingsLines() const;

    // A picture of noise, so that changed low bits are not all alike.
    static QImage NoisePicture(int width, int height, unsigned seed = 1);
    QString WriteBmp(const QString& name, const QImage& picture) const;
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray NoiseBytes(int size, unsigned seed = 2);
    static QByteArray ReadFile(const QString& path);

    LabelButton* Button(const char* name) const;
    QStringList LogMessages() const;
    QStringList LogLines() const;

    // The Load command answered with path.
    void Load(const QString& path);

    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    TCipherManager manager_;
    std::unique_ptr<Tfi> window_;
};

}  // namespace lumvault::testing
