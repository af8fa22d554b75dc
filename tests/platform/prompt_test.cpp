/*
 * Exercises ScriptedPrompt, a prompt that answers message boxes and text questions from queued
 * replies and records each call, and the process-wide prompt that CurrentPrompt returns and
 * ScopedPrompt swaps. Queued answers are used in order. Once the queue is empty, or when a queued
 * answer is not among the buttons offered, a default for that button set applies, and
 * SetDefaultAnswer can change it. Text replies are cut to the maximum length in characters. The
 * last test shows that the built-in default prompt answers without a user and echoes the question
 * to standard error.
 */
#include "platform/messages.h"
#include "platform/prompt.h"

#include <gtest/gtest.h>

namespace mirel {
namespace {

TEST(ScriptedPrompt, RecordsEveryCallAndAnswersFromTheQueue)
{
    ScriptedPrompt prompt;
    prompt.QueueAnswer(PromptAnswer::Yes);
    prompt.QueueAnswer(PromptAnswer::Ok);

    EXPECT_EQ(prompt.MessageBox("办公组件", "文档已修改，是否保存？", PromptIcon::Question, PromptButtons::YesNoCancel),
        PromptAnswer::Yes);
    EXPECT_EQ(prompt.MessageBox("Cap", "second", PromptIcon::Error, PromptButtons::OkCancel), PromptAnswer::Ok);
    // Queue empty: defaults.
    EXPECT_EQ(prompt.MessageBox("Cap", "3", PromptIcon::Warning, PromptButtons::Ok), PromptAnswer::Ok);
    // Defaults with an empty queue: an Ok box gives Ok, OK/Cancel gives Cancel, Yes/No gives No
    // and Yes/No/Cancel gives Cancel.
    EXPECT_EQ(prompt.MessageBox("Cap", "4", PromptIcon::Question, PromptButtons::OkCancel), PromptAnswer::Cancel);
    EXPECT_EQ(prompt.MessageBox("Cap", "5", PromptIcon::Question, PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(prompt.MessageBox("Cap", "6", PromptIcon::Question, PromptButtons::YesNoCancel), PromptAnswer::Cancel);

    const auto& calls = prompt.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].caption, "办公组件");
    EXPECT_EQ(calls[0].text, "文档已修改，是否保存？");
    EXPECT_EQ(calls[0].icon, PromptIcon::Question);
    EXPECT_EQ(calls[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(calls[0].answer, PromptAnswer::Yes);
    EXPECT_EQ(calls[1].icon, PromptIcon::Error);
    EXPECT_EQ(calls[1].answer, PromptAnswer::Ok);
    // The fifth call was answered by its default, so recorded answers include defaults, not only
    // queued ones.
    EXPECT_EQ(calls[4].answer, PromptAnswer::No);
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

TEST(ScriptedPrompt, AnswerNotOfferedFallsBackToTheDefault)
{
    ScriptedPrompt prompt;
    prompt.QueueAnswer(PromptAnswer::Yes); // not on an OK/Cancel box
    // The queued Yes does not apply to a box without Yes, so the box falls back to its Cancel
    // default.
    EXPECT_EQ(prompt.MessageBox("c", "t", PromptIcon::Question, PromptButtons::OkCancel), PromptAnswer::Cancel);
    prompt.SetDefaultAnswer(PromptButtons::YesNo, PromptAnswer::Yes);
    prompt.SetDefaultAnswer(PromptButtons::Ok, PromptAnswer::No); // ignored: not offered
    EXPECT_EQ(prompt.MessageBox("c", "t", PromptIcon::Question, PromptButtons::YesNo), PromptAnswer::Yes);
    EXPECT_EQ(prompt.MessageBox("c", "t", PromptIcon::Information, PromptButtons::Ok), PromptAnswer::Ok);
}

TEST(ScriptedPrompt, TextEntries)
{
    ScriptedPrompt prompt;
    prompt.QueueText("秘密密码12345");
    prompt.QueueText(std::nullopt);
    auto first = prompt.AskText("文件密码", "密码:", "init", true, 6);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "秘密密码12"); // cut to 6 characters, not bytes
    // The queued nullopt comes back as no reply, the same result a caller sees on cancel.
    EXPECT_FALSE(prompt.AskText("c", "l", "", false, 0).has_value());
    EXPECT_FALSE(prompt.AskText("c", "l", "", false, 0).has_value()); // default: cancel
    prompt.SetDefaultText("默认");
    // After SetDefaultText, an empty queue yields that text instead of no reply.
    EXPECT_EQ(prompt.AskText("c", "l", "", false, 0), std::optional<std::string>("默认"));

    const auto& calls = prompt.Calls();
    // All four AskText calls are recorded, each with every argument it received.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, ScriptedPrompt::Kind::Text);
    EXPECT_EQ(calls[0].caption, "文件密码");
    EXPECT_EQ(calls[0].text, "密码:");
    EXPECT_EQ(calls[0].initial, "init");
    EXPECT_TRUE(calls[0].password);
    EXPECT_EQ(calls[0].maxLength, 6);
    // The recorded reply is the text after the cut, not the text that was queued.
    EXPECT_EQ(calls[0].reply, std::optional<std::string>("秘密密码12"));
    EXPECT_FALSE(calls[1].reply.has_value());
}

TEST(ScriptedPrompt, EchoWritesToStandardError)
{
    ScriptedPrompt prompt;
    prompt.SetEcho(true);
    // With recording off, only the echo shows the call, and Calls stays empty.
    prompt.SetRecording(false);
    testing::internal::CaptureStderr();
    // The echoed line must hold the caption, the text that Message(61728) yields, and the word
    // warning for the icon.
    prompt.MessageBox("办公组件", Message(61728), PromptIcon::Warning, PromptButtons::Ok);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("办公组件"), std::string::npos);
    EXPECT_NE(err.find("非预期的文件格式。"), std::string::npos);
    EXPECT_NE(err.find("warning"), std::string::npos);
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST(CurrentPrompt, DefaultInstallAndRestore)
{
    // The default prompt answers without a user: OK, Cancel, No.
    testing::internal::CaptureStderr();
    // With nothing installed, a Yes/No question gets No, text input gets no reply, and the
    // question is echoed to standard error.
    EXPECT_EQ(CurrentPrompt().MessageBox("c", "default question", PromptIcon::Question, PromptButtons::YesNo),
        PromptAnswer::No);
    EXPECT_FALSE(CurrentPrompt().AskText("c", "l", "", false, 0).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("default question"), std::string::npos);

    ScriptedPrompt mine;
    {
        // The scope installs mine for this block and puts the previous prompt back when the block
        // ends, as the check after the block confirms.
        ScopedPrompt scope(mine);
        EXPECT_EQ(&CurrentPrompt(), &mine);
        mine.QueueAnswer(PromptAnswer::Yes);
        // ShowComponentMessage goes through the current prompt with kComponentCaption as its
        // caption, as the recorded call shows below.
        EXPECT_EQ(ShowComponentMessage("问", PromptIcon::Question, PromptButtons::YesNo), PromptAnswer::Yes);
        ScriptedPrompt inner;
        // SetCurrentPrompt returns the prompt it replaces, and putting mine back leaves the scope
        // as it found it.
        EXPECT_EQ(SetCurrentPrompt(&inner), &mine);
        EXPECT_EQ(SetCurrentPrompt(&mine), &inner);
    }
    EXPECT_NE(&CurrentPrompt(), &mine);
    // Only the ShowComponentMessage call reached mine; the nested SetCurrentPrompt swaps showed
    // nothing.
    ASSERT_EQ(mine.Calls().size(), 1u);
    EXPECT_EQ(mine.Calls()[0].caption, kComponentCaption);
    EXPECT_EQ(mine.Calls()[0].buttons, PromptButtons::YesNo);
}

} // namespace
} // namespace mirel
