#pragma once
// Document factory of GUI-module types.
class CUG;
class Module_Info;

CUG* CreateUg2DocObject(Module_Info* type);
