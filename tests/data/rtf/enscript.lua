function hola()
  -- comentario
  print("señal")
end
