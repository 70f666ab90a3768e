#pragma once
// Resource ids of Repliqo.exe.
#define IDI_REPLIQO 1
#define IDB_LOGO 101
// The sample settings and thesaurus, for a start without the program folder's defaults.
#define IDR_DEFAULT_CONFIG 201
#define IDR_DEFAULT_THESAURUS 202
