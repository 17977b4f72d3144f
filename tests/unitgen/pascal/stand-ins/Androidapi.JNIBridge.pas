unit Androidapi.JNIBridge;

{ A stand-in for the bridge unit of the Android JNI runtime: it declares only the names that the
  generated units refer to, with enough shape for the compiler to check how they are used (interface
  bases, the generic import class with two interface parameters, the array classes and the type
  registration). }

interface

uses
  TypInfo;

type
  IJavaInstance = interface(IInterface)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E01}']
  end;

  JObjectClass = interface(IJavaInstance)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E02}']
  end;

  JObject = interface(IJavaInstance)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E03}']
  end;

  TJavaGenericImport<C: IInterface; T: IInterface> = class
  end;

  TJavaArray<T> = class
  end;

  TJavaObjectArray<T> = class
  end;

  TRegTypes = class
    class procedure RegisterType(const AName: string; ATypeInfo: PTypeInfo);
  end;

implementation

class procedure TRegTypes.RegisterType(const AName: string; ATypeInfo: PTypeInfo);
begin
end;

end.
