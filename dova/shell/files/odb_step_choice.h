#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The step choice of an ODB++ read. The import hands ChooseOdbStep to
// boardcore, which calls it with the job's step names when the job has
// several; the answer is the index of the step to read, or -1 when the user
// turned the choice down, so that the read takes no step at all.

// The names of a step list text: each line one name, in order; a carriage
// return before a line feed is dropped, and a last name without a line end
// counts too. Empty lines stay, so indices match the job's steps.
std::vector<std::string> SplitOdbStepNames(std::string_view text);

// The names the step form lists (code page 936): filled for one choice and
// empty otherwise.
std::vector<std::string>& OdbStepNames();

// The step form: shows OdbStepNames modally and answers the checked row, or
// -1 on Cancel or with no row checked. The layer dialogs put theirs in.
using odb_step_form = std::function<int32_t()>;
void SetOdbStepForm(odb_step_form form);

// Boardcore's step chooser. An answer outside the list, a list without
// names or no form at all read as a refusal (-1).
int32_t ChooseOdbStep(const char* step_names) noexcept;

// Whether a step choice was turned down since the last call; the import
// command asks after its read, to tell a refusal from a failed read.
bool TakeOdbStepRefusal();
