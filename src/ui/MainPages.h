#pragma once

namespace vanteo {

// The pages of the main window's tab widget "高级选择夹1", by tab index. Pages of other folders
// ask for one by this index; the main window adds them in this order.
namespace MainPage {
inline constexpr int StudentList = 0;
inline constexpr int StudentForm = 1;
inline constexpr int Income = 2;
inline constexpr int Expense = 3;
} // namespace MainPage

} // namespace vanteo
