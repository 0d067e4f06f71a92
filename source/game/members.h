// The eleven party members carry two numbers one apart: the member id (1 to
// 11) of the scenario's member states, the party list and the quests' forced
// members, and the party index (0 to 10) of the party arrays, the equip
// masks and the character types. These two convert; nothing else does the
// arithmetic.
#pragma once

constexpr int MemberIdOf(int partyIndex) { return partyIndex + 1; }
constexpr int PartyIndexOf(int memberId) { return memberId - 1; }
