// The results log VideoLog.txt: the lines both programs write and the rules
// by which its entries are read back.
#pragma once
