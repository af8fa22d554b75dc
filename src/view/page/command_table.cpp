/*
 * Keeps commands in a std::map keyed by id, so Ids come back in ascending order and a second Add
 * with the same id replaces the first. An unknown id reads as disabled and unchecked, and Execute
 * refuses it.
 */
#include "view/page/command_table.h"

namespace mirel {

void CommandTable::Add(Command command)
{
    // The id is read first because command is moved from on the next line.
    const int id = command.id;
    commands_[id] = std::move(command);
}

void CommandTable::Remove(int id)
{
    commands_.erase(id);
}

const Command* CommandTable::Find(int id) const
{
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : &it->second;
}

bool CommandTable::IsEnabled(int id) const
{
    const Command* c = Find(id);
    // A command with no enabled rule counts as enabled.
    return c && (!c->enabled || c->enabled());
}

std::optional<bool> CommandTable::IsChecked(int id) const
{
    const Command* c = Find(id);
    if (!c || !c->checked)
        return std::nullopt;
    return c->checked();
}

CommandState CommandTable::State(int id) const
{
    return { IsEnabled(id), IsChecked(id) };
}

bool CommandTable::Execute(int id) const
{
    const Command* c = Find(id);
    if (!c || (c->enabled && !c->enabled()) || !c->run)
        return false;
    // The command may change the table (a view that goes away): run a copy.
    const std::function<void()> run = c->run;
    run();
    return true;
}

std::vector<int> CommandTable::Ids() const
{
    std::vector<int> ids;
    ids.reserve(commands_.size());
    for (const auto& [id, c] : commands_)
        ids.push_back(id);
    return ids;
}

} // namespace mirel
