// SPDX-License-Identifier: GPL-2.0-or-later
#include "app_fixture.h"

#include <QFile>
#include <QPlainTextEdit>
#include <random>

#include "app/log_view.h"
#include "picture/picture_saver.h"
#include "settings/cfg.h"

namespace lumvault::testing {

// A fatal failure here keeps the test body from running, so no test works without its folder. The
// window comes second because its settings path lies in that folder.
void AppTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    window_ = MakeWindow();
}

// The window holds on to the prompter and the cipher manager, so it goes while both still live. A
// test may have reset it already, which does no harm.
void AppTest::TearDown() {
    window_.reset();
}

std::unique_ptr<Tfi> AppTest::MakeWindow() {
    auto window = std::make_unique<Tfi>(SettingsPath(), prompter_, manager_);
    // A test that opens a web page by accident fails here and starts no browser.
    window->SetWebOpener([](const QString&) { ADD_FAILURE() << "web page opened"; });
    return window;
}

QString AppTest::PathOf(const QString& name) const {
    return dir_.filePath(name);
}

// This writes through its own TCFG, apart from the window's, so a window sees the value once it
// reads the file again.
void AppTest::PutSetting(const std::string& key, const std::string& value) const {
    TCFG cfg(SettingsPath());
    cfg.PutStr(key, value);
    cfg.Commit();
}

QStringList AppTest::SettingsLines() const {
    QStringList lines = QString::fromLatin1(ReadFile(PathOf(QStringLiteral("lumvault.seed"))))
                            .split(QStringLiteral("\r\n"));
    // The last line ends in CRLF too, which leaves an empty piece after the split:
    // "a=1\r\nb=2\r\n" gives three pieces and two lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

QImage AppTest::NoisePicture(int width, int height, unsigned seed) {
    QImage picture(width, height, QImage::Format_RGB888);
    std::mt19937 noise(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        // Rows are padded to four bytes, so the loop stops at width * 3: 30 of 32 bytes for a
        // width of 10.
        for (int x = 0; x < width * 3; ++x) row[x] = static_cast<uchar>(noise());
    }
    return picture;
}

QString AppTest::WriteBmp(const QString& name, const QImage& picture) const {
    const QString path = PathOf(name);
    SaveBitmapAsBmp(picture, path);
    return path;
}

QString AppTest::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = PathOf(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray AppTest::NoiseBytes(int size, unsigned seed) {
    QByteArray bytes(size, '\0');
    std::mt19937 noise(seed);
    for (char& byte : bytes) byte = static_cast<char>(noise());
    return bytes;
}

QByteArray AppTest::ReadFile(const QString& path) {
    QFile file(path);
    // A missing file reads like an empty one, so tests that care also check that it exists.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

LabelButton* AppTest::Button(const char* name) const {
    auto* button = window_->findChild<LabelButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

QStringList AppTest::LogMessages() const {
    return window_->findChild<LogView*>(QStringLiteral("Log"))->Messages();
}

QStringList AppTest::LogLines() const {
    const QString text = window_->findChild<QPlainTextEdit*>(QStringLiteral("Log"))->toPlainText();
    // Splitting an empty text would give one empty line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void AppTest::Load(const QString& path) {
    // The answer must be queued first, because loadbClick asks for it before it returns.
    prompter_.OpenAnswers.push_back(path);
    window_->loadbClick();
}

}  // namespace lumvault::testing
