#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/boardcore_api.h"

// The main program's own section at the end of a project file: the add-text
// settings ("TXTS") are written and read back; a "BOMu" section (placement
// data) is only read.

// The five values of the add-text panel. The panel stands for them: they
// "exist" once the panel was opened or a project brought them, and only
// then does a save write them.
struct add_text_values {
    std::u16string height;      // as typed
    std::u16string line_width;  // as typed
    int32_t font_row = -1;      // -1: none
    int32_t hollow = 0;         // check state
    std::u16string text;

    bool operator==(const add_text_values&) const = default;
};

class add_text_settings {
public:
    bool exists() const { return exists_; }
    // Creates the panel's values once; later calls keep them.
    add_text_values& create() {
        exists_ = true;
        return values_;
    }
    const add_text_values& values() const { return values_; }
    // Back to "never opened" (a test's fresh start); the listener stays.
    void reset() {
        exists_ = false;
        values_ = add_text_values();
    }
    // Called after a project's section replaced the values: the panel shows them.
    std::function<void()> on_read;

private:
    bool exists_ = false;
    add_text_values values_;
};

// The program's one add-text panel's values.
add_text_settings& AddTextSettings();

inline constexpr int32_t add_text_panel_command = 60022;
inline constexpr int add_text_template_id = 152;

inline constexpr char text_settings_tag[] = "TXTS";
inline constexpr char bom_user_tag[] = "BOMu";

// The writer every project save hands boardcore: nothing at all while the
// panel's values do not exist, else the tag and the five values.
void WriteTextSettingsSection(void* file, project_block_write_fn write);

// The reader every project load hands boardcore: "TXTS" fills the panel's
// values (creating them), "BOMu" the placement data; any other tag, or
// fewer than four bytes, is ignored.
void ReadBomOrTextSection(void* file, project_block_read_fn read);

// The body of a "TXTS" section through the stored read function. A string
// that cannot be read is empty; an int that cannot be read keeps its value.
void ReadTextSettingsSection(void* stream);
