#pragma once
// Resource ids of Repliqo.exe.
#define IDI_REPLIQO 1
#define IDB_LOGO 101
