/*
 * Lists the category boxes as constant data that lives as long as the program. Including the
 * header matters: its extern declaration gives the const array external linkage, without which
 * other sources could not link to it.
 */
#include "window/category_table.h"

namespace quorvane {

// Entries follow neither the alphabet nor the layout: cbpm at top 151 comes before cbNm at top
// 136, so sorting them would change the tab order. A code cannot be worked out from its box name,
// as cbpm carries "Pm". One entry too few would still compile and leave an empty one at the end.
const std::array<CategoryBox, kCategoryCount> kCategoryTable = {{
    {"cbAl", "Alchemy", "al", 8, 16, 150},
    {"cbAm", "Animal Magic", "am", 8, 31, 158},
    {"cbElFl", "Flesh", "ELFl", 400, 46, 75},
    {"cbAr", "Artifice", "ar", 8, 46, 150},
    {"cbdv", "Divination", "dv", 8, 61, 150},
    {"cbElWo", "Wood", "ElWo", 400, 63, 75},
    {"cbElMe", "Metal", "ElMe", 400, 81, 75},
    {"cbEn", "Enchantment", "en", 8, 76, 121},
    {"cbil", "Illusion", "il", 8, 91, 150},
    {"cbMm", "Metamagic", "mm", 8, 106, 150},
    {"cbNe", "Necromancy", "ne", 8, 121, 150},
    {"cbpm", "Plant magic", "Pm", 8, 151, 150},
    {"cbNm", "Nature magic", "nm", 8, 136, 150},
    {"cbSu", "Summoning", "Su", 8, 166, 150},
    {"cbEl", "Elementalism", "El", 321, 11, 97},
    {"cbElEa", "Earth", "ElEa", 320, 28, 73},
    {"cbElAi", "Air", "ElAi", 320, 46, 73},
    {"cbElFi", "Fire", "ElFi", 320, 64, 73},
    {"elWa", "Water", "ElWa", 320, 81, 73},
    {"cbElSp", "Spirit", "ElSp", 400, 28, 75},
    {"cbCo", "Combat magic", "Co", 8, 181, 129},
    {"cbCn", "Combat (non-lethal)", "Cn", 8, 196, 150},
    {"cbDa", "Darkness/shadow", "Da", 170, 15, 135},
    {"cbDi", "Dimension travel", "Di", 170, 31, 135},
    {"cbFo", "Force", "Fo", 170, 48, 97},
    {"cbGo", "Good magic", "Go", 170, 64, 97},
    {"cbHe", "Healing", "He", 170, 80, 97},
    {"cbIc", "Ice / Cold", "Ic", 170, 96, 97},
    {"cbLi", "Light / heat", "Li", 170, 113, 97},
    {"cbLt", "Electricity", "Lt", 170, 129, 97},
    {"cbLu", "Lunar magic", "Lu", 170, 145, 97},
    {"cbSo", "Sound based", "So", 170, 161, 111},
    {"cbTi", "Time magic", "Ti", 170, 178, 97},
    {"cbTr", "Travel magic", "Tr", 170, 194, 97},
}};

}  // namespace quorvane
